#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class TextToSpeechEngine;

// Reads a text aloud: the language comes from the reply-language setting, pitch and rate from
// the chosen voice, and Markdown marks are stripped so they are not spoken.
class Speech : public QObject {
    Q_OBJECT
public:
    // Pitch as a multiplier (1 = normal, 0.5 to 2) and rate on a 0-to-1 scale (0.5 = normal).
    struct Voice {
        double pitch = 1.0;
        double rate = 0.5;
    };

    // Without an engine, the registered text-to-speech engine is used.
    explicit Speech(QObject* parent = nullptr, TextToSpeechEngine* engine = nullptr);

    // False when there is no engine or the engine refused a setting or the text; `speaking` may
    // then stay true until the engine reports an end or stop() is called.
    bool speak(const QString& text, const QString& language, const QString& voice);
    void stop();
    bool speaking() const { return m_speaking; }

    static QString localeFor(const QString& language);
    static Voice voiceFor(const QString& voice);
    // The voice's values on the engine's -1..1 scale, where 0 is normal.
    static double enginePitch(double pitch);
    static double engineRate(double rate);
    // The text without Markdown marks, code blocks and link targets, on one line.
    static QString plain(const QString& text);

Q_SIGNALS:
    void speakingChanged(bool speaking);

private:
    void setSpeaking(bool speaking);

    QPointer<TextToSpeechEngine> m_tts;
    bool m_speaking = false;
    bool m_handlersSet = false;
};
