#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class SpeechRecognizer;

// Turns the user's speech into text with the platform's recogniser, in the best matching locale,
// with partial results. Recogniser errors reach the caller as short texts for the user.
// Callbacks run only while this object lives.
class Dictation : public QObject {
    Q_OBJECT
public:
    using ErrorCallback = std::function<void(const QString& text)>;
    using ResultCallback = std::function<void(const QString& words, bool final)>;

    // Without a recogniser, the process-wide registered one is used.
    explicit Dictation(QObject* parent = nullptr, SpeechRecognizer* recognizer = nullptr);

    // `done` runs with whether listening has begun.
    void start(const QString& localeId, ErrorCallback onError, ResultCallback onResult,
               std::function<void(bool listening)> done = {});
    void stop();
    bool available() const { return m_available; }

    // Silence that ends listening and the longest listening (4 s and 120 s); for tests.
    void setListenLimits(int pauseMs, int listenMs);

    static QString friendly(const QString& code);
    // The recogniser's locale for the wanted id: the same id, else the same language, else none.
    static std::optional<QString> chooseLocale(const QStringList& locales, const QString& wanted);

    static QString unavailableText();

Q_SIGNALS:
    // The recogniser stopped listening by itself: after the pause of silence or the time limit.
    void ended();

private:
    void listen(const QString& localeId, ResultCallback onResult, std::function<void(bool)> done);

    QPointer<SpeechRecognizer> m_recognizer;
    bool m_available = false;
    ErrorCallback m_onError;
    int m_pauseMs = 4000;
    int m_listenMs = 120000;
};
