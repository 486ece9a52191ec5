/*
 * Finds the slash query before the caret, filters commands by such a query and replaces it with a
 * prompt. The functions share no state: insertCommand runs slashQueryAt again to learn what to
 * replace, so its text and caret must belong together.
 */
#include "SlashCommands.h"

#include <QRegularExpression>

std::optional<QString> slashQueryAt(const QString& text, qsizetype caret) {
    if (caret < 0 || caret > text.size()) return std::nullopt;
    // \z rather than $: a query never ends before a trailing line break. Unicode whitespace
    // (a no-break space, say) starts a word like a blank does.
    static const QRegularExpression query(QStringLiteral("(?:^|\\s)(/[A-Za-z0-9_-]*)\\z"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    // Text after the caret doesn't count: in "/review" with the caret at 3 the query is "/re".
    const QRegularExpressionMatch match = query.match(QStringView(text).left(caret));
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1);
}

QList<SlashCommand> filterCommands(const QList<SlashCommand>& commands, const QString& query) {
    QString q = query.startsWith(QLatin1Char('/')) ? query.mid(1) : query;
    q = q.trimmed().toLower();
    if (q.isEmpty()) return commands;
    const QString prefix = QLatin1Char('/') + q;
    QList<SlashCommand> starting;
    QList<SlashCommand> containing;
    for (const SlashCommand& command : commands) {
        const QString name = command.command.toLower();
        // For "/re", "/review" lands in the first group and "/share" in the second.
        if (name.startsWith(prefix))
            starting.append(command);
        else if (name.contains(q) || command.label.toLower().contains(q))
            containing.append(command);
    }
    return starting + containing;
}

std::pair<qsizetype, QString> insertCommand(const QString& text, qsizetype caret, const QString& prompt) {
    const std::optional<QString> query = slashQueryAt(text, caret);
    if (!query) return {caret, text};
    const QString inserted = prompt.endsWith(QLatin1Char(' ')) ? prompt : prompt + QLatin1Char(' ');
    // In "ask /re" with the caret at 7, start is 4; the prompt "Review" gives "ask Review " and
    // caret 11.
    const qsizetype start = caret - query->size();
    QString result = text;
    result.replace(start, caret - start, inserted);
    return {start + inserted.size(), result};
}
