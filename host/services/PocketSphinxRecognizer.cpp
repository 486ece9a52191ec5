/*
 * Turns a stream of audio into partial and final English results. initialize() stores the error
 * and status listeners and loads the model on a thread; listen() needs that model, opens a feed
 * and sends its audio through the decoder. A set m_feed is what marks a running session, and both
 * ways out, finishListening() and cancel(), close it before they call any listener. Everything
 * except the model's loading runs on this object's own thread.
 */
#include "PocketSphinxRecognizer.h"

#include <QRegularExpression>
#include <QThread>

#include "AudioFeed.h"
#include "MicrophoneFeed.h"
#include "SphinxDecoder.h"

namespace {

// Answers from the event loop, so the callback does not run inside the call that asked for it. The
// timer is tied to the context when there is one, and a context destroyed before it fires drops
// the answer.
template <class F> void later(QObject* context, QObject* fallback, F f) {
    QTimer::singleShot(0, context ? context : fallback, std::move(f));
}

bool englishOrDefault(const QVariantMap& options) {
    const QString locale = options.value(QString::fromLatin1(SpeechRecognizer::optLocale)).toString();
    // Compares the part before the first "-" or "_": "en-US" and "en_GB" pass, "de_DE" and "EN" do
    // not.
    return locale.isEmpty() ||
           locale.section(QRegularExpression(QStringLiteral("[-_]")), 0, 0) == QLatin1String("en");
}

} // namespace

PocketSphinxRecognizer::PocketSphinxRecognizer(QObject* parent, FeedFactory feeds, DeviceProbe devicePresent)
    : SpeechRecognizer(parent)
    , m_feeds(std::move(feeds))
    , m_devicePresent(std::move(devicePresent)) {
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, &PocketSphinxRecognizer::finishListening);
}

PocketSphinxRecognizer::~PocketSphinxRecognizer() {
    closeFeed();
    if (m_loader) {
        // The thread writes into this object; it may not outlive it.
        m_loader->wait();
        delete m_loader;
    }
}

void PocketSphinxRecognizer::initialize(QObject* context, ErrorListener onError, StatusListener onStatus,
                                        std::function<void(bool)> done) {
    m_listenerContext = context;
    m_hasListenerContext = context != nullptr;
    m_onError = std::move(onError);
    m_onStatus = std::move(onStatus);
    // Without a microphone there is nothing to wait for: the model is not even read.
    const bool device = m_feeds || (m_devicePresent ? m_devicePresent() : MicrophoneFeed::present());
    // Without a device the answer is false and the decoder, possibly null, is not touched. With a
    // device and no decoder yet, the model still has to be loaded.
    if (!device || m_decoder) {
        const bool available = device && m_decoder->valid();
        later(context, this, [done, available] {
            if (done) done(available);
        });
        return;
    }
    // Callers that arrive during a load join this list and share its result, so a second thread is
    // not started.
    m_waiting.append(Waiting{context, context != nullptr, std::move(done)});
    if (m_loader) return;
    m_loader = QThread::create([this] { m_loading = std::make_unique<SphinxDecoder>(); });
    connect(m_loader, &QThread::finished, this, &PocketSphinxRecognizer::modelLoaded);
    m_loader->start();
}

void PocketSphinxRecognizer::modelLoaded() {
    // finished() is emitted from the thread while it is still winding down; waiting here makes
    // sure it has ended before the thread object is released and the model taken.
    m_loader->wait();
    m_loader->deleteLater();
    m_loader = nullptr;
    m_decoder = std::move(m_loading);
    const bool available = m_decoder && m_decoder->valid();
    // Moved out first, so the loop does not run over a member that a callback could reach.
    const QList<Waiting> waiting = std::exchange(m_waiting, {});
    for (const Waiting& w : waiting)
        if (w.done && (!w.hasContext || w.context)) w.done(available);
}

void PocketSphinxRecognizer::locales(QObject* context, std::function<void(QStringList)> done) {
    later(context, this, [done] {
        if (done) done({QStringLiteral("en_US")});
    });
}

void PocketSphinxRecognizer::listen(const QVariantMap& options, QObject* context, ResultListener onResult,
                                    std::function<void(bool)> done) {
    auto answer = [this, context, done](bool started) {
        later(context, this, [done, started] {
            if (done) done(started);
        });
    };
    // A session still running is dropped without a final result or an error; its listeners only
    // get the done status.
    if (m_feed) cancel(QString(), false);
    if (!m_decoder || !m_decoder->valid()) {
        answer(false);
        return;
    }
    if (!englishOrDefault(options)) {
        reportError(QStringLiteral("error_language_unavailable"), true);
        answer(false);
        return;
    }

    m_resultContext = context;
    m_hasResultContext = context != nullptr;
    m_onResult = std::move(onResult);
    m_partials = options.value(QString::fromLatin1(optPartialResults), true).toBool();
    m_cancelOnError = options.value(QString::fromLatin1(optCancelOnError), true).toBool();
    const qint64 pauseMs = options.value(QString::fromLatin1(optPauseForMs), 4000).toLongLong();
    const int listenMs = options.value(QString::fromLatin1(optListenForMs), 120000).toInt();
    // Silence is measured in samples, not clock time: 4000 ms at 16000 samples a second gives
    // 64000. Zero or less turns the silence check in onAudio() off.
    m_pauseSamples = pauseMs * SphinxDecoder::sampleRate / 1000;
    m_silentSamples = 0;
    m_lastPartial.clear();

    m_feed = m_feeds ? m_feeds(this) : new MicrophoneFeed(this);
    connect(m_feed, &AudioFeed::audio, this, &PocketSphinxRecognizer::onAudio);
    connect(m_feed, &AudioFeed::ended, this, &PocketSphinxRecognizer::finishListening);
    connect(m_feed, &AudioFeed::failed, this, [this](const QString& code) {
        // With cancel-on-error off, the session stays open after the report and the time limit can
        // still end it with the words so far.
        if (m_cancelOnError)
            cancel(code, true);
        else
            reportError(code, false);
    });
    // The decoder must be ready before the feed can deliver audio. If the feed then fails to
    // start, the decoder's utterance is finished as well, so that none is left open for the next
    // listen().
    if (!m_decoder->begin() || !m_feed->start()) {
        closeFeed();
        if (m_decoder->active()) m_decoder->finish();
        reportError(QStringLiteral("error_audio"), true);
        answer(false);
        return;
    }
    m_limit.start(listenMs);
    reportStatus(QString::fromLatin1(statusListening));
    answer(true);
}

void PocketSphinxRecognizer::stop() {
    finishListening();
}

void PocketSphinxRecognizer::onAudio(const QByteArray& pcm) {
    if (!m_feed) return;
    const qsizetype samples = m_decoder->feed(pcm);
    const QString words = m_decoder->hypothesis();
    // Silence counts from the last speech, or from the start while nothing was said.
    if (m_decoder->inSpeech())
        m_silentSamples = 0;
    else
        m_silentSamples += samples;

    // Sent only when the text changes: "one", "one", "one two" makes two calls.
    if (m_partials && !words.isEmpty() && words != m_lastPartial) {
        m_lastPartial = words;
        if (m_onResult && (!m_hasResultContext || m_resultContext)) m_onResult({words}, false);
        if (!m_feed) return; // the listener stopped us
    }
    if (m_pauseSamples > 0 && m_silentSamples >= m_pauseSamples) finishListening();
}

void PocketSphinxRecognizer::finishListening() {
    if (!m_feed) return;
    // Closing first makes a stop() from any callback below a no-op and keeps late audio away from
    // the finished decoder.
    closeFeed();
    const QString words = m_decoder->finish();
    reportStatus(QString::fromLatin1(statusNotListening));
    // Held in a local, so a result listener that calls listen() replaces m_onResult without
    // destroying the function that is running.
    auto onResult = std::move(m_onResult);
    m_onResult = {};
    if (words.isEmpty()) {
        reportError(QStringLiteral("error_no_match"), false);
    } else if (onResult && (!m_hasResultContext || m_resultContext)) {
        onResult({words}, true);
    }
    reportStatus(QString::fromLatin1(statusDone));
}

void PocketSphinxRecognizer::cancel(const QString& code, bool permanent) {
    if (!m_feed) return;
    closeFeed();
    m_decoder->finish();
    m_onResult = {};
    if (!code.isEmpty()) reportError(code, permanent);
    reportStatus(QString::fromLatin1(statusDone));
}

void PocketSphinxRecognizer::closeFeed() {
    m_limit.stop();
    if (!m_feed) return;
    auto* feed = m_feed;
    // Cleared before the feed is stopped, so anything that stopping triggers sees the session as
    // over. Deletion is deferred because this can run inside one of the feed's own signals.
    m_feed = nullptr;
    feed->disconnect(this);
    feed->stop();
    feed->deleteLater();
}

void PocketSphinxRecognizer::reportError(const QString& code, bool permanent) {
    // A listener registered with a context is silenced once that context is destroyed; one
    // registered without a context is called regardless.
    if (m_onError && (!m_hasListenerContext || m_listenerContext)) m_onError(code, permanent);
}

void PocketSphinxRecognizer::reportStatus(const QString& status) {
    if (m_onStatus && (!m_hasListenerContext || m_listenerContext)) m_onStatus(status);
}
