#pragma once

#include <QObject>
#include <QString>

// The platform's text-to-speech engine. Pitch and rate use the engine's scale: -1 to 1, where
// 0 is the voice's normal pitch and speed. Progress is reported through the signals.
class TextToSpeechEngine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Each setter reports whether the engine took the setting. A locale the engine lacks keeps
    // its closest voice.
    virtual bool setLanguage(const QString& locale) = 0;
    virtual bool setPitch(double pitch) = 0;
    virtual bool setRate(double rate) = 0;
    // Returns once the engine has taken the text, not when it has been spoken.
    virtual bool speak(const QString& text) = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void started();
    void completed();
    void cancelled();
    void failed(const QString& message);
};
