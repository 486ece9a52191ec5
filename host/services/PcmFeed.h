#pragma once

#include <QTimer>

#include "AudioFeed.h"

// Audio from memory (a decoded file), handed out in 100 ms pieces on the event loop, then ended.
class PcmFeed : public AudioFeed {
    Q_OBJECT
public:
    // `intervalMs` between pieces: 0 as fast as the loop runs, 100 in real time.
    explicit PcmFeed(QByteArray pcm, int intervalMs = 0, QObject* parent = nullptr);

    // The samples of a 16 kHz mono 16-bit PCM WAV file; empty for any other file.
    static QByteArray readWav(const QString& path);

    bool start() override;
    void stop() override;

private:
    void next();

    QByteArray m_pcm;
    qsizetype m_pos = 0;
    QTimer m_timer;
};
