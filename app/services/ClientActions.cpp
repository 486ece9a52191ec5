/*
 * Carries out named client actions by turning each into a call on the ActionTarget. Arguments are
 * read as text, checked or given defaults, and passed on; the outcome returns through one callback
 * as an optional note. Most actions answer at once, while appearance, copying and saving answer
 * when the target reports back. A separate function turns a work tab's name or number into its
 * index.
 */
#include "ClientActions.h"

#include <QPointer>
#include <QSet>

namespace {

// Arguments are read in their text form; an absent one is the empty text.
QString argument(const ClientAction& action, std::string_view key) {
    return json::optAnyText(action.args, key).value_or(QString());
}

} // namespace

ClientActions::ClientActions(ActionTarget* target, QObject* parent)
    : QObject(parent)
    , m_state(target) {}

// Works on a copy, since replace changes the string in place: "copy_text" gives "Couldn't do copy
// text".
QString ClientActions::failureNote(const QString& action) {
    return QStringLiteral("Couldn't do ") + QString(action).replace(QLatin1Char('_'), QLatin1Char(' '));
}

// Tells the user by toast and returns the note for the caller to pass to finish. A navigate with
// an unlisted target ends here too.
QString ClientActions::unknown(const QString& action) {
    m_state->showToast(QStringLiteral("This app can't do ") + action + QStringLiteral(" yet"));
    return failureNote(action);
}

// Each branch must end in exactly one finish, either directly or from the target's callback; a
// branch without it would leave the caller waiting. No note means success with nothing to add.
void ClientActions::run(const ClientAction& action, Done done) {
    // Every answer goes through here, so a late one after this executor is gone is dropped.
    QPointer<ClientActions> self(this);
    auto finish = [self, done = std::move(done)](const std::optional<QString>& note) {
        if (self && done) done(note);
    };
    const QString& name = action.action;

    if (name == QLatin1String("open_url")) {
        // The link is offered in the answer; the user opens it there.
        const QString url = argument(action, "url");
        if (url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://")))
            return finish(std::nullopt);
        return finish(QStringLiteral("Couldn't open that link"));
    }
    if (name == QLatin1String("navigate")) {
        static const QSet<QString> targets = {
            QStringLiteral("chat"),     QStringLiteral("dashboard"), QStringLiteral("dashboards"),
            QStringLiteral("work"),     QStringLiteral("activity"),  QStringLiteral("integrations"),
            QStringLiteral("settings"), QStringLiteral("network"),
        };
        const QString to = argument(action, "to").toLower();
        if (!targets.contains(to)) return finish(unknown(name));
        const QString id = argument(action, "id");
        // An absent and an empty id look the same by now, and both are passed on as none.
        m_state->navigate(to, id.isEmpty() ? std::nullopt : std::optional<QString>(id));
        return finish(std::nullopt);
    }
    if (name == QLatin1String("set_appearance")) {
        const QString value = argument(action, "value").toLower();
        // Checked here so that a value such as "blue" gets its own note and never reaches the
        // target.
        if (value != QLatin1String("light") && value != QLatin1String("dark") &&
            value != QLatin1String("system"))
            return finish(QStringLiteral("Couldn't set that appearance"));
        m_state->setAppearance(value, [finish, name](bool ok) {
            finish(ok ? std::nullopt : std::optional<QString>(failureNote(name)));
        });
        return;
    }
    if (name == QLatin1String("copy_text")) {
        // The name is captured by copy because the action may be gone when the answer comes. For
        // the same reason self is tested before the toast uses this object.
        m_state->copyText(argument(action, "text"), [this, self, finish, name](bool copied) {
            if (!copied) return finish(failureNote(name));
            if (self) m_state->showToast(QStringLiteral("Copied"));
            finish(std::nullopt);
        });
        return;
    }
    if (name == QLatin1String("download_text")) {
        QString fileName = argument(action, "filename");
        if (fileName.isEmpty()) fileName = QStringLiteral("download.txt");
        QString mime = argument(action, "mime");
        if (mime.isEmpty()) mime = QStringLiteral("text/plain");
        // The note waits for the dialog: a cancelled or failed save must not read as downloaded.
        m_state->downloadText(fileName, argument(action, "text"), mime, [finish, name, fileName](bool saved) {
            // Unlike the other actions, success carries a note as well, for example "Downloaded
            // download.txt" when no file name was given.
            finish(saved ? QStringLiteral("Downloaded ") + fileName : failureNote(name));
        });
        return;
    }
    if (name == QLatin1String("highlight_category")) {
        m_state->highlightCategory(argument(action, "id"));
        return finish(std::nullopt);
    }
    if (name == QLatin1String("read_aloud")) {
        // Success is reported once reading is requested; the empty callback means its end is not
        // awaited.
        m_state->readAloud(argument(action, "text"), {});
        return finish(std::nullopt);
    }
    if (name == QLatin1String("scroll_to")) {
        // Any target other than "top", an absent one included, scrolls to the bottom.
        const bool top = argument(action, "target") == QLatin1String("top");
        m_state->scrollTo(top ? QStringLiteral("top") : QStringLiteral("bottom"));
        return finish(std::nullopt);
    }
    if (name == QLatin1String("show_toast")) {
        m_state->showToast(argument(action, "text"));
        return finish(std::nullopt);
    }
    finish(unknown(name));
}

// Accepts a number or a name, ignoring case and outer spaces: " Goals " gives 1, "7" is limited to
// 4 and "-2" to 0. Empty or unknown text gives none.
std::optional<int> workTabIndex(const std::optional<QString>& name) {
    if (!name) return std::nullopt;
    const QString key = name->trimmed().toLower();
    bool whole = false;
    const qlonglong number = key.toLongLong(&whole);
    if (whole) return int(std::clamp<qlonglong>(number, 0, 4));
    // The order must match WorkScreen::Tab, because the position in this list is the index
    // returned. A new tab also needs the upper limit of 4 above raised.
    static const QStringList tabs = {QStringLiteral("tasks"), QStringLiteral("goals"),
                                     QStringLiteral("watches"), QStringLiteral("reminders"),
                                     QStringLiteral("notifications")};
    const qsizetype index = tabs.indexOf(key);
    if (index < 0) return std::nullopt;
    return int(index);
}
