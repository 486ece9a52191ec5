/*
 * Turns recognised speech into text in an edit field and signals when listening starts or stops.
 * Starting takes the field's text as a base; a result rewrites the whole field as base plus words,
 * and a final one becomes the new base. After end() nothing more is emitted or written, so late
 * results and errors are dropped.
 */
#include "ComposerDictation.h"

#include "services/Dictation.h"
#include "services/Speech.h"
#include "state/AppState.h"

#include <QTextCursor>
#include <QTextEdit>

ComposerDictation::ComposerDictation(AppState& state, QTextEdit* field, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_field(field)
    , m_dictation(new Dictation(this)) {
    // Recognition that ends by itself ends listening mode too; what it heard stays in the field.
    connect(m_dictation, &Dictation::ended, this, [this] {
        if (!m_ended) setListening(false);
    });
}

void ComposerDictation::toggle() {
    if (m_listening) {
        stop();
        return;
    }
    if (!m_state.pref(prefs::dictation)) {
        Q_EMIT notice(QStringLiteral("Dictation is turned off in Settings → General."));
        return;
    }
    m_base = m_field ? m_field->toPlainText() : QString();
    // Set before start(), so an error reported from within that call finds the flag on and can
    // clear it.
    setListening(true);
    m_dictation->start(
        localeFor(m_state.voiceLanguage()), [this](const QString& text) { onError(text); },
        [this](const QString& words, bool final) { onResult(words, final); });
}

void ComposerDictation::stop() {
    if (!m_listening) return;
    m_dictation->stop();
    setListening(false);
}

void ComposerDictation::end() {
    // Raised before stopping, so an ended signal from that stop emits nothing; the flag is cleared
    // directly to skip listeningChanged.
    m_ended = true;
    if (std::exchange(m_listening, false)) m_dictation->stop();
}

void ComposerDictation::setListening(bool on) {
    if (m_listening == on) return;
    m_listening = on;
    Q_EMIT listeningChanged(on);
}

void ComposerDictation::onResult(const QString& words, bool final) {
    if (m_ended || !m_field) return;
    const QString text = merged(m_base, words);
    m_field->setPlainText(text);
    QTextCursor cursor = m_field->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_field->setTextCursor(cursor);
    // Interim words leave the base alone, so the next result replaces them: base "Hi" with "the",
    // then final "there", gives "Hi there".
    if (final) m_base = text;
}

void ComposerDictation::onError(const QString& text) {
    if (m_ended) return;
    setListening(false);
    Q_EMIT notice(text);
}

QString ComposerDictation::localeFor(const QString& voiceLanguage) {
    // The reply language's locale, except that dictation hears Urdu as spoken in India.
    if (voiceLanguage == QLatin1String("ur")) return QStringLiteral("ur-IN");
    return Speech::localeFor(voiceLanguage);
}

QString ComposerDictation::merged(const QString& base, const QString& words) {
    // An empty base, or one already ending in a space, gets no separator.
    const bool blank = !base.isEmpty() && !base.endsWith(QLatin1Char(' '));
    return blank ? base + QLatin1Char(' ') + words : base + words;
}
