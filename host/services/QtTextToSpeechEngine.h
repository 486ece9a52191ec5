/*
 * Declares a speech engine that overrides the language, pitch, rate, speak and stop calls of its
 * base and holds one QTextToSpeech pointer, null at first, beside its speaking and stopping flags.
 */
#pragma once

#include "platform/TextToSpeechEngine.h"

class QTextToSpeech;

// Text-to-speech with the flite engine of Qt's speech module.
class QtTextToSpeechEngine : public TextToSpeechEngine {
    Q_OBJECT
public:
    explicit QtTextToSpeechEngine(QObject* parent = nullptr);

    bool setLanguage(const QString& locale) override;
    bool setPitch(double pitch) override;
    bool setRate(double rate) override;
    bool speak(const QString& text) override;
    void stop() override;

private:
    QTextToSpeech* engine();

    QTextToSpeech* m_tts = nullptr;
    bool m_speaking = false;
    bool m_stopping = false;
};
