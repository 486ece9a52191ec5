/*
 * Stands in for speech input without a microphone: initialize() and listen() store the caller's
 * listeners, and the push methods call them directly. Completion callbacks arrive through a zero
 * timer, on a later turn of the event loop, so a test must let events run before it expects them.
 * A push made before the matching listener is installed does nothing.
 */
#pragma once

#include <QPointer>
#include <QTimer>

#include "platform/SpeechRecognizer.h"

// A recogniser for tests: availability and locales are configured; tests push results and
// errors through the listeners the code under test installed.
class FakeSpeechRecognizer : public SpeechRecognizer {
    Q_OBJECT
public:
    using SpeechRecognizer::SpeechRecognizer;

    bool availableAnswer = true;
    QStringList localeList{QStringLiteral("en_US")};
    QVariantMap lastOptions;
    int initializeCalls = 0;
    int listenCalls = 0;
    int stopCalls = 0;

    void initialize(QObject* context, ErrorListener onError, StatusListener onStatus,
                    std::function<void(bool)> done) override {
        ++initializeCalls;
        m_listenerContext = context;
        m_onError = std::move(onError);
        m_onStatus = std::move(onStatus);
        // The answer is copied here, so changing availableAnswer afterwards affects only later
        // calls. If the context is destroyed first, the timer drops the callback.
        QTimer::singleShot(0, context ? context : this, [done, ok = availableAnswer] { done(ok); });
    }
    void locales(QObject* context, std::function<void(QStringList)> done) override {
        QTimer::singleShot(0, context ? context : this, [done, l = localeList] { done(l); });
    }
    void listen(const QVariantMap& options, QObject* context, ResultListener onResult,
                std::function<void(bool)> done) override {
        ++listenCalls;
        lastOptions = options;
        m_resultContext = context;
        m_onResult = std::move(onResult);
        QTimer::singleShot(0, context ? context : this, [done] {
            if (done) done(true);
        });
    }
    // Only counts: the result listener stays installed, so a test can still push a late result
    // after stopping.
    void stop() override { ++stopCalls; }

    void pushResult(const QStringList& alternatives, bool final) {
        if (m_onResult && m_resultContext) m_onResult(alternatives, final);
    }
    void pushStatus(const QString& status) {
        if (m_onStatus && m_listenerContext) m_onStatus(status);
    }
    void pushError(const QString& code, bool permanent) {
        if (m_onError && m_listenerContext) m_onError(code, permanent);
    }

private:
    // These clear themselves when the context is destroyed, which turns later pushes into no-ops
    // instead of calls into a dead object.
    QPointer<QObject> m_listenerContext;
    QPointer<QObject> m_resultContext;
    ErrorListener m_onError;
    StatusListener m_onStatus;
    ResultListener m_onResult;
};
