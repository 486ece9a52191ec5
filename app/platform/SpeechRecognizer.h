#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

// The process-wide speech recogniser. Listeners are called on the main loop and only while
// their context object lives; a later initialise replaces the listeners of an earlier one.
class SpeechRecognizer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    using ErrorListener = std::function<void(const QString& code, bool permanent)>;
    using StatusListener = std::function<void(const QString& status)>;
    // Alternative transcriptions, the best first, and whether the result is final.
    using ResultListener = std::function<void(const QStringList& alternatives, bool final)>;

    // Keys of the listen options.
    static constexpr auto optLocale = "localeId"; // text; absent = the recogniser's default
    static constexpr auto optPartialResults = "partialResults";
    static constexpr auto optCancelOnError = "cancelOnError";
    static constexpr auto optOnDevice = "onDevice";
    static constexpr auto optAutoPunctuation = "autoPunctuation";
    static constexpr auto optHaptics = "enableHaptics";
    static constexpr auto optMode = "listenMode";         // "dictation"
    static constexpr auto optPauseForMs = "pauseForMs";   // silence that ends listening
    static constexpr auto optListenForMs = "listenForMs"; // longest listening

    // Statuses.
    static constexpr auto statusListening = "listening";
    static constexpr auto statusNotListening = "notListening";
    static constexpr auto statusDone = "done";

    // Completes with whether recognition is available (microphone, models, permission).
    virtual void initialize(QObject* context, ErrorListener onError, StatusListener onStatus,
                            std::function<void(bool available)> done) = 0;
    // Locale ids such as "en_US".
    virtual void locales(QObject* context, std::function<void(QStringList)> done) = 0;
    virtual void listen(const QVariantMap& options, QObject* context, ResultListener onResult,
                        std::function<void(bool started)> done) = 0;
    virtual void stop() = 0;
};
