#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class AppState;
class Dictation;
class QTextEdit;

// The composer's side of dictation: starts and stops the recogniser in the locale of the voice
// settings and writes what it hears into the field, after the text that was there when listening
// began. A final result extends that base text, so the next words continue behind it.
class ComposerDictation : public QObject {
    Q_OBJECT
public:
    ComposerDictation(AppState& state, QTextEdit* field, QObject* parent);

    bool listening() const { return m_listening; }
    // Stops while listening; otherwise starts, or, with dictation switched off, posts the notice.
    void toggle();
    // Stops listening, if it does.
    void stop();
    // Stops listening without touching the field or posting notices; for a composer that ends.
    void end();

    // The recogniser's locale for a "voice.language" value.
    static QString localeFor(const QString& voiceLanguage);
    // The field's text for recognised words over the base text.
    static QString merged(const QString& base, const QString& words);

Q_SIGNALS:
    void listeningChanged(bool listening);
    // A text for the user: a recognition failure, or that dictation is switched off.
    void notice(const QString& text);

private:
    void setListening(bool on);
    void onResult(const QString& words, bool final);
    void onError(const QString& text);

    AppState& m_state;
    QPointer<QTextEdit> m_field;
    Dictation* m_dictation;
    bool m_listening = false;
    bool m_ended = false;
    QString m_base;
};
