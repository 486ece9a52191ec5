/*
 * Answers each call immediately, keeping the latest language, pitch and rate and the accepted
 * texts in call order.
 */
#pragma once

#include <QStringList>

#include "platform/TextToSpeechEngine.h"

// A speech engine for tests: records every setting and text; tests emit its progress signals.
class FakeTextToSpeech : public TextToSpeechEngine {
    Q_OBJECT
public:
    using TextToSpeechEngine::TextToSpeechEngine;

    QString language;
    double pitch = 0;
    double rate = 0;
    QStringList spoken;
    int stops = 0;
    // When set, speak() reports failure and leaves the text out of the spoken list, so a test can
    // exercise the caller's refusal path.
    bool refuseText = false;

    bool setLanguage(const QString& locale) override {
        language = locale;
        return true;
    }
    bool setPitch(double p) override {
        pitch = p;
        return true;
    }
    bool setRate(double r) override {
        rate = r;
        return true;
    }
    bool speak(const QString& text) override {
        if (refuseText) return false;
        spoken << text;
        return true;
    }
    void stop() override { ++stops; }
};
