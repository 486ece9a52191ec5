/*
 * Speaks text with Qt's flite engine and turns its state changes into started, completed,
 * cancelled and failed signals. m_speaking records that an utterance has begun and m_stopping that
 * stop() asked for its end; together they decide what a return to Ready means. Each call except
 * stop() creates the engine if there is none.
 */
#include "QtTextToSpeechEngine.h"

#include <QLocale>
#include <QTextToSpeech>

QtTextToSpeechEngine::QtTextToSpeechEngine(QObject* parent)
    : TextToSpeechEngine(parent) {}

QTextToSpeech* QtTextToSpeechEngine::engine() {
    // Made on first use: loading the engine takes a moment and most sessions never speak.
    if (!m_tts) {
        m_tts = new QTextToSpeech(QStringLiteral("flite"), this);
        connect(m_tts, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
            switch (state) {
            case QTextToSpeech::Speaking:
                if (!m_speaking) {
                    m_speaking = true;
                    Q_EMIT started();
                }
                break;
            case QTextToSpeech::Ready:
                // Ready without a begun utterance is not an end, so it emits nothing.
                if (m_speaking) {
                    m_speaking = false;
                    if (m_stopping)
                        Q_EMIT cancelled();
                    else
                        Q_EMIT completed();
                }
                m_stopping = false;
                break;
            case QTextToSpeech::Error:
                m_speaking = false;
                m_stopping = false;
                Q_EMIT failed(QStringLiteral("speech engine error"));
                break;
            case QTextToSpeech::Paused:
                break;
            }
        });
    }
    return m_tts;
}

bool QtTextToSpeechEngine::setLanguage(const QString& locale) {
    auto* tts = engine();
    if (tts->state() == QTextToSpeech::Error) return false;
    // QLocale names use an underscore, so "en-US" is looked up as "en_US".
    const QLocale wanted(QString(locale).replace(QLatin1Char('-'), QLatin1Char('_')));
    const auto available = tts->availableLocales();
    for (const auto& l : available) {
        if (l == wanted) {
            tts->setLocale(l);
            return true;
        }
    }
    // The second pass settles for the language alone: "en_GB" with only "en_US" on offer picks
    // "en_US".
    for (const auto& l : available) {
        if (l.language() == wanted.language()) {
            tts->setLocale(l);
            return true;
        }
    }
    // No voice of that language: the engine keeps its current one.
    return true;
}

bool QtTextToSpeechEngine::setPitch(double pitch) {
    auto* tts = engine();
    tts->setPitch(pitch);
    return tts->state() != QTextToSpeech::Error;
}

bool QtTextToSpeechEngine::setRate(double rate) {
    auto* tts = engine();
    tts->setRate(rate);
    return tts->state() != QTextToSpeech::Error;
}

bool QtTextToSpeechEngine::speak(const QString& text) {
    auto* tts = engine();
    if (tts->state() == QTextToSpeech::Error) return false;
    m_stopping = false;
    tts->say(text);
    return tts->state() != QTextToSpeech::Error;
}

void QtTextToSpeechEngine::stop() {
    if (!m_tts) return;
    // Set before the engine stops, as the state change may arrive during that call. Stopping while
    // silent leaves it false, so the next utterance is not reported as cancelled.
    m_stopping = m_speaking;
    m_tts->stop();
}
