#pragma once

#include <QList>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/SpeechRecognizer.h"

class AudioFeed;
class QThread;
class SphinxDecoder;

// Offline English speech recognition with pocketsphinx. Audio comes from the microphone, or
// from any other feed the factory makes (audio files in tests); decoding is the same for both.
// Listening ends after the pause of silence (counted in audio time), at the time limit, when
// the feed ends, or on stop(); the words so far are then the final result.
//
// Initialising never holds up the event loop: without a microphone it answers at once, and the
// model (seconds to read) is loaded on a thread of its own the first time.
class PocketSphinxRecognizer : public SpeechRecognizer {
    Q_OBJECT
public:
    using FeedFactory = std::function<AudioFeed*(QObject* parent)>;
    using DeviceProbe = std::function<bool()>;

    // Without a factory the default microphone is used, and `devicePresent` (by default: whether
    // the system has a default audio input) tells whether there is one.
    explicit PocketSphinxRecognizer(QObject* parent = nullptr, FeedFactory feeds = {},
                                    DeviceProbe devicePresent = {});
    ~PocketSphinxRecognizer() override;

    void initialize(QObject* context, ErrorListener onError, StatusListener onStatus,
                    std::function<void(bool available)> done) override;
    void locales(QObject* context, std::function<void(QStringList)> done) override;
    void listen(const QVariantMap& options, QObject* context, ResultListener onResult,
                std::function<void(bool started)> done) override;
    void stop() override;

    bool listening() const { return m_feed != nullptr; }

private:
    struct Waiting {
        QPointer<QObject> context;
        bool hasContext = false;
        std::function<void(bool)> done;
    };
    void modelLoaded();
    void onAudio(const QByteArray& pcm);
    void finishListening();
    void cancel(const QString& code, bool permanent);
    void reportError(const QString& code, bool permanent);
    void reportStatus(const QString& status);
    void closeFeed();

    FeedFactory m_feeds;
    DeviceProbe m_devicePresent;
    std::unique_ptr<SphinxDecoder> m_decoder;
    // The model being read: written by the loading thread only, taken once it has finished.
    QThread* m_loader = nullptr;
    std::unique_ptr<SphinxDecoder> m_loading;
    QList<Waiting> m_waiting;

    QPointer<QObject> m_listenerContext;
    bool m_hasListenerContext = false;
    ErrorListener m_onError;
    StatusListener m_onStatus;

    AudioFeed* m_feed = nullptr;
    QPointer<QObject> m_resultContext;
    bool m_hasResultContext = false;
    ResultListener m_onResult;
    bool m_partials = true;
    bool m_cancelOnError = true;
    qint64 m_pauseSamples = 0;
    qint64 m_silentSamples = 0;
    QString m_lastPartial;
    QTimer m_limit;
};
