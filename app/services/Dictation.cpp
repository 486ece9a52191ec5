/*
 * Runs one dictation as a chain of asynchronous steps: start() readies the recogniser, listen()
 * asks for its locales, picks one and begins listening, and the words flow back through the result
 * callback. A successful initialisation is remembered, so later starts go straight to listen().
 * The recogniser is held by a guarded pointer and tested again after a wait, because it may be
 * destroyed between two steps. Errors go through one stored callback, which each start replaces.
 */
#include "Dictation.h"

#include <QRegularExpression>
#include <QTimer>
#include <QVariantMap>

#include "platform/PlatformRegistry.h"
#include "platform/SpeechRecognizer.h"

namespace {

// The part before the first "-" or "_", so "en-IN" and "en_IN" both give "en"; an id with neither
// comes back whole.
QString languageOf(const QString& id) {
    const qsizetype cut = id.indexOf(QRegularExpression(QStringLiteral("[-_]")));
    return cut < 0 ? id : id.left(cut);
}

} // namespace

Dictation::Dictation(QObject* parent, SpeechRecognizer* recognizer)
    : QObject(parent)
    , m_recognizer(recognizer ? recognizer
                              : PlatformRegistry::instance().get<SpeechRecognizer>(
                                    QString::fromLatin1(PlatformNames::speechRecognition))) {}

void Dictation::start(const QString& localeId, ErrorCallback onError, ResultCallback onResult,
                      std::function<void(bool)> done) {
    // Kept in a member because the error handler given to initialize() stays in use for later
    // starts that skip initialisation; errors then reach the newest caller.
    m_onError = std::move(onError);
    // Wraps the optional `done`, so that listen() and the lambdas can call it without testing for
    // an empty function.
    auto finish = [done = std::move(done)](bool listening) {
        if (done) done(listening);
    };
    auto unavailable = [this, finish] {
        if (m_onError) m_onError(unavailableText());
        finish(false);
    };
    if (!m_recognizer) {
        // Deferred to the event loop so that the caller's callbacks don't run inside start()
        // itself.
        QTimer::singleShot(0, this, unavailable);
        return;
    }
    if (m_available) {
        listen(localeId, std::move(onResult), finish);
        return;
    }
    m_recognizer->initialize(
        this,
        [this](const QString& code, bool) {
            if (m_onError) m_onError(friendly(code));
        },
        [this](const QString& status) {
            // Both statuses count as an end, so one session may emit ended() more than once if the
            // recogniser reports both.
            if (status == QLatin1String(SpeechRecognizer::statusDone) ||
                status == QLatin1String(SpeechRecognizer::statusNotListening))
                Q_EMIT ended();
        },
        [this, localeId, onResult = std::move(onResult), finish, unavailable](bool ok) {
            // A failed initialisation leaves this false, so the next start() tries again.
            m_available = ok;
            if (!ok)
                unavailable();
            else
                listen(localeId, onResult, finish);
        });
}

void Dictation::listen(const QString& localeId, ResultCallback onResult, std::function<void(bool)> done) {
    if (!m_recognizer) {
        done(false);
        return;
    }
    m_recognizer->locales(
        this, [this, localeId, onResult = std::move(onResult), done](const QStringList& locales) {
            // The locale list arrives later, and the recogniser may have gone in the meantime.
            if (!m_recognizer) {
                done(false);
                return;
            }
            QVariantMap options{
                {QString::fromLatin1(SpeechRecognizer::optMode), QStringLiteral("dictation")},
                {QString::fromLatin1(SpeechRecognizer::optPartialResults), true},
                {QString::fromLatin1(SpeechRecognizer::optCancelOnError), true},
                {QString::fromLatin1(SpeechRecognizer::optOnDevice), false},
                {QString::fromLatin1(SpeechRecognizer::optAutoPunctuation), false},
                {QString::fromLatin1(SpeechRecognizer::optHaptics), false},
                {QString::fromLatin1(SpeechRecognizer::optPauseForMs), m_pauseMs},
                {QString::fromLatin1(SpeechRecognizer::optListenForMs), m_listenMs},
            };
            // Without a match the option is left out, and the choice of locale stays with the
            // recogniser.
            if (const auto chosen = chooseLocale(locales, localeId))
                options.insert(QString::fromLatin1(SpeechRecognizer::optLocale), *chosen);
            m_recognizer->listen(
                options, this,
                [onResult](const QStringList& alternatives, bool final) {
                    // value(0) gives an empty string when there are no alternatives, where at(0)
                    // would be out of range.
                    if (onResult) onResult(alternatives.value(0), final);
                },
                done);
        });
}

void Dictation::stop() {
    if (m_recognizer) m_recognizer->stop();
}

// Read when the options are built, so a change applies from the next listen() and not to a session
// already running.
void Dictation::setListenLimits(int pauseMs, int listenMs) {
    m_pauseMs = pauseMs;
    m_listenMs = listenMs;
}

QString Dictation::friendly(const QString& code) {
    if (code == QLatin1String("error_no_match") || code == QLatin1String("error_speech_timeout"))
        return QStringLiteral("I did not catch that. Try again.");
    if (code == QLatin1String("error_permission") || code == QLatin1String("error_insufficient_permissions"))
        return QStringLiteral("Allow the microphone and speech recognition in Settings.");
    if (code == QLatin1String("error_network"))
        return QStringLiteral("Dictation needs a network connection.");
    // An unlisted code is shown as it is: "error_busy" gives "Dictation stopped (error_busy).".
    return QStringLiteral("Dictation stopped (") + code + QStringLiteral(").");
}

// Two passes, so an exact id wins over an earlier entry of the same language. With "en_US" and
// "en_IN" listed, "en-IN" gives "en_IN", while "en-GB" falls to the second pass and gives "en_US",
// the first with "en". The id is returned in the recogniser's own spelling, since that is what it
// gets back as an option.
std::optional<QString> Dictation::chooseLocale(const QStringList& locales, const QString& wanted) {
    const auto norm = [](QString id) { return id.replace(QLatin1Char('-'), QLatin1Char('_')); };
    const QString wantedId = norm(wanted);
    for (const auto& id : locales)
        if (norm(id) == wantedId) return id;
    const QString language = wanted.section(QLatin1Char('-'), 0, 0);
    for (const auto& id : locales)
        if (languageOf(id) == language) return id;
    return std::nullopt;
}

QString Dictation::unavailableText() {
    return QStringLiteral(
        "Dictation is not available. Allow the microphone and speech recognition in Settings.");
}
