#pragma once

#include <QByteArray>
#include <QString>

struct ps_decoder_s;
struct cmd_ln_s;

// The pocketsphinx decoding core with the US English model: one utterance at a time, fed with
// 16 kHz mono 16-bit little-endian samples. The same core serves the microphone and audio files.
class SphinxDecoder {
public:
    static constexpr int sampleRate = 16000;

    SphinxDecoder();
    ~SphinxDecoder();
    SphinxDecoder(const SphinxDecoder&) = delete;
    SphinxDecoder& operator=(const SphinxDecoder&) = delete;

    // False when the model could not be loaded.
    bool valid() const { return m_ps != nullptr; }
    bool begin();
    // Returns the number of samples taken.
    qsizetype feed(const QByteArray& pcm);
    // Whether the voice-activity detector hears speech now.
    bool inSpeech() const;
    // The best words so far (empty while nothing is recognised).
    QString hypothesis() const;
    // Ends the utterance and gives its best words.
    QString finish();
    bool active() const { return m_active; }

private:
    ps_decoder_s* m_ps = nullptr;
    cmd_ln_s* m_config = nullptr;
    QByteArray m_pending; // an odd trailing byte waits for its pair
    bool m_active = false;
};
