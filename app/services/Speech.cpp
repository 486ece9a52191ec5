/*
 * Prepares a reply for the text-to-speech engine and tracks whether it is being read. speak() sets
 * language, pitch and rate before handing over the cleaned text, and gives up at the first
 * refusal. The speaking flag changes through setSpeaking(), driven both by the calls here and by
 * the engine's signals, so listeners hear of real changes and not of repeats.
 */
#include "Speech.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

#include "platform/PlatformRegistry.h"
#include "platform/TextToSpeechEngine.h"

Speech::Speech(QObject* parent, TextToSpeechEngine* engine)
    : QObject(parent)
    , m_tts(engine ? engine
                   : PlatformRegistry::instance().get<TextToSpeechEngine>(
                         QString::fromLatin1(PlatformNames::textToSpeech))) {}

bool Speech::speak(const QString& text, const QString& language, const QString& voice) {
    if (!m_tts) return false;
    // Connected on the first speak() that has an engine, and once: a second round of connections
    // would run each handler twice.
    if (!m_handlersSet) {
        m_handlersSet = true;
        connect(m_tts, &TextToSpeechEngine::started, this, [this] { setSpeaking(true); });
        connect(m_tts, &TextToSpeechEngine::completed, this, [this] { setSpeaking(false); });
        connect(m_tts, &TextToSpeechEngine::cancelled, this, [this] { setSpeaking(false); });
        connect(m_tts, &TextToSpeechEngine::failed, this, [this] { setSpeaking(false); });
    }
    // The settings come before the flag is raised, so a refused one returns with the flag as it
    // was.
    if (!m_tts->setLanguage(localeFor(language))) return false;
    const Voice v = voiceFor(voice);
    if (!m_tts->setPitch(enginePitch(v.pitch)) || !m_tts->setRate(engineRate(v.rate))) return false;
    setSpeaking(true);
    return m_tts->speak(plain(text));
}

void Speech::stop() {
    // Lowered before the engine is told, so listeners learn at once; a cancelled signal that
    // follows then changes nothing.
    setSpeaking(false);
    if (m_tts) m_tts->stop();
}

QString Speech::localeFor(const QString& language) {
    static const QHash<QString, QString> table = {
        {QStringLiteral("auto"), QStringLiteral("en-IN")},
        {QStringLiteral("en"), QStringLiteral("en-IN")},
        {QStringLiteral("hi"), QStringLiteral("hi-IN")},
        {QStringLiteral("hinglish"), QStringLiteral("hi-IN")},
        {QStringLiteral("bn"), QStringLiteral("bn-IN")},
        {QStringLiteral("ta"), QStringLiteral("ta-IN")},
        {QStringLiteral("te"), QStringLiteral("te-IN")},
        {QStringLiteral("mr"), QStringLiteral("mr-IN")},
        {QStringLiteral("gu"), QStringLiteral("gu-IN")},
        {QStringLiteral("kn"), QStringLiteral("kn-IN")},
        {QStringLiteral("ml"), QStringLiteral("ml-IN")},
        {QStringLiteral("pa"), QStringLiteral("pa-IN")},
        {QStringLiteral("ur"), QStringLiteral("ur-PK")},
        {QStringLiteral("es"), QStringLiteral("es-ES")},
        {QStringLiteral("fr"), QStringLiteral("fr-FR")},
        {QStringLiteral("de"), QStringLiteral("de-DE")},
        {QStringLiteral("ar"), QStringLiteral("ar-SA")},
        {QStringLiteral("ja"), QStringLiteral("ja-JP")},
        {QStringLiteral("zh"), QStringLiteral("zh-CN")},
    };
    // A language outside the table is read with the same locale as "auto".
    return table.value(language, QStringLiteral("en-IN"));
}

Speech::Voice Speech::voiceFor(const QString& voice) {
    // On the engine's scale these voices come out at pitch (0.9 - 1) * 2 = -0.2 and rate (0.48 -
    // 0.5) * 2 = -0.04, slightly lower and slower than normal.
    if (voice == QLatin1String("kabir") || voice == QLatin1String("arjun") ||
        voice == QLatin1String("vikram"))
        return {0.9, 0.48};
    if (voice == QLatin1String("meera") || voice == QLatin1String("ananya")) return {1.15, 0.5};
    if (voice == QLatin1String("dev")) return {0.85, 0.45};
    // An unlisted or empty name gets the neutral voice, which maps to 0 for both pitch and rate.
    return {1.0, 0.5};
}

double Speech::enginePitch(double pitch) {
    // 0.5 .. 1 .. 2 onto -1 .. 0 .. 1.
    const double p = std::clamp(pitch, 0.5, 2.0);
    // The lower half spans 0.5 and the upper half 1, so only the lower is doubled: 0.85 gives -0.3
    // and 1.15 gives 0.15. Both branches meet at 0.
    return p < 1.0 ? (p - 1.0) * 2.0 : p - 1.0;
}

double Speech::engineRate(double rate) {
    return std::clamp((rate - 0.5) * 2.0, -1.0, 1.0);
}

// The order matters. Fenced blocks go first, because removing the marks takes away the backticks
// that delimit them. Brackets aren't among the marks, so links are still whole when they are cut
// down to their label. Spaces are collapsed last, after the replacements have added their own: "#
// See **the** [guide](a.html)" becomes "See the guide".
QString Speech::plain(const QString& text) {
    // The lazy match ends at the nearest closing fence, so text between two blocks survives; the
    // option lets "." cross line breaks.
    static const QRegularExpression fence(QStringLiteral("```.*?```"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression marks(QStringLiteral("[*_`#>|]"));
    static const QRegularExpression link(QStringLiteral("\\[([^\\]]+)\\]\\([^)]*\\)"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QString out = text;
    out.replace(fence, QStringLiteral(" code block "));
    out.remove(marks);
    out.replace(link, QStringLiteral("\\1"));
    out.replace(space, QStringLiteral(" "));
    return out.trimmed();
}

void Speech::setSpeaking(bool speaking) {
    if (m_speaking == speaking) return;
    m_speaking = speaking;
    Q_EMIT speakingChanged(speaking);
}
