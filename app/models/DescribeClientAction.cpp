/*
 * Words the short note that tells the user what a client action did. describeClientAction compares
 * the action's name with the known ones and returns at the first match, filling in arguments
 * through a reader that turns missing ones into empty texts. Ids are made readable by titleForm,
 * navigation targets by a fixed table. An unknown action gets a note that it could not be done.
 */
#include "DescribeClientAction.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

namespace {

QString arg(const Json& args, std::string_view key) {
    return json::optAnyText(args, key).value_or(QString());
}

// An unlisted destination is returned unchanged, so "work" shows as "Tasks & goals" but "reports"
// stays "reports". A new page needs an entry here to get a proper label.
QString navigationLabel(const QString& to) {
    static const QHash<QString, QString> labels = {
        {QStringLiteral("chat"), QStringLiteral("Chat")},
        {QStringLiteral("dashboard"), QStringLiteral("Dashboard")},
        {QStringLiteral("dashboards"), QStringLiteral("Dashboards")},
        {QStringLiteral("work"), QStringLiteral("Tasks & goals")},
        {QStringLiteral("activity"), QStringLiteral("Activity")},
        {QStringLiteral("integrations"), QStringLiteral("Integrations")},
        {QStringLiteral("settings"), QStringLiteral("Settings")},
    };
    return labels.value(to, to);
}

QString capitalised(const QString& piece) {
    if (piece.isEmpty()) return piece;
    // Upper-case the whole first character, also when it lies outside the Basic Multilingual Plane.
    const qsizetype first =
        piece.size() > 1 && piece[0].isHighSurrogate() && piece[1].isLowSurrogate() ? 2 : 1;
    // Only the first character changes, the rest keeps its case: "myAPI" becomes "MyAPI".
    return piece.left(first).toUpper() + piece.mid(first);
}

} // namespace

QString titleForm(const QString& text) {
    if (text.isEmpty()) return text;
    static const QRegularExpression separators(QStringLiteral("[_-]"));
    // Empty pieces are kept, so two separators in a row leave two spaces; "q3_sales-plan" becomes
    // "Q3 Sales Plan".
    QStringList pieces = text.split(separators);
    for (QString& piece : pieces)
        piece = capitalised(piece);
    return pieces.join(QLatin1Char(' '));
}

QString describeClientAction(const QString& action, const Json& args) {
    if (action == QLatin1String("open_url")) {
        const QUrl url(arg(args, "url"), QUrl::StrictMode);
        // Strict parsing alone is not enough: a bare word is a valid relative URL but has no host
        // to show. With a host, the note names just that and leaves out the path and query.
        if (!url.isValid() || url.host().isEmpty()) return QStringLiteral("Opened a link");
        return QStringLiteral("Opened ") + url.host();
    }
    if (action == QLatin1String("navigate")) {
        QString note = QStringLiteral("Opened ") + navigationLabel(arg(args, "to"));
        const QString id = arg(args, "id");
        // With "work" and the id "q3_plan" the note reads "Opened Tasks & goals → Q3 Plan";
        // without an id the arrow is left out too.
        if (!id.isEmpty()) note += QStringLiteral(" \u2192 ") + titleForm(id);
        return note;
    }
    if (action == QLatin1String("set_appearance")) {
        return QStringLiteral("Switched to ") + arg(args, "value") + QStringLiteral(" appearance");
    }
    if (action == QLatin1String("copy_text")) return QStringLiteral("Copied to clipboard");
    if (action == QLatin1String("download_text"))
        return QStringLiteral("Downloaded ") + arg(args, "filename");
    if (action == QLatin1String("highlight_category")) {
        return QStringLiteral("Highlighted ") + titleForm(arg(args, "id")) + QStringLiteral(" in the panel");
    }
    if (action == QLatin1String("read_aloud")) return QStringLiteral("Read aloud");
    if (action == QLatin1String("scroll_to")) return QStringLiteral("Scrolled to the ") + arg(args, "target");
    if (action == QLatin1String("show_toast")) return QStringLiteral("Showed: ") + arg(args, "text");
    // replace() edits in place, so it works on a copy of the constant `action`: "send_mail" gives
    // "Couldn't do send mail".
    return QStringLiteral("Couldn't do ") + QString(action).replace(QLatin1Char('_'), QLatin1Char(' '));
}
