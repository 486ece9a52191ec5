/*
 * Lists the state's notifications and acts on a tapped one. A change of the notifications reaches
 * refresh() through the binding; it copies them into m_shown and hands the same copy to the list
 * model. Each row carries its position in that copy, and tapped() uses it to get the notification
 * back. From there a question opens a dialog with an input card, and anything else opens the
 * thread named in the notification's data, if the state has it.
 */
#include "NotificationsPage.h"

#include "WorkRows.h"
#include "screens/cards/InputRequestCard.h"
#include "state/AppState.h"
#include "state/WorkCalls.h"
#include "theme/KeltoThemeX.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/RowListModel.h"
#include "ui/RowListView.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"
#include "ui/ViewBinding.h"
#include "ui/WhileShown.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString kindIcon(const QString& kind) {
    if (kind == QLatin1String("approval")) return QStringLiteral("verified_user_outlined");
    if (kind == QLatin1String("done")) return QStringLiteral("check_circle_outline");
    if (kind == QLatin1String("failed")) return QStringLiteral("error_outline");
    if (kind == QLatin1String("watch")) return QStringLiteral("visibility_outlined");
    if (kind == QLatin1String("reminder")) return QStringLiteral("alarm");
    if (kind == QLatin1String("input")) return QStringLiteral("help_outline");
    // A kind not named above still gets an icon, so the list can show kinds it does not know.
    return QStringLiteral("info_outline");
}

// None when the notification has no data at all, so callers can ask for a key without testing
// n.data first.
std::optional<QString> dataText(const AppNotification& n, std::string_view key) {
    return n.data ? json::optPlainText(*n.data, key) : std::nullopt;
}

ui::ListRow notificationRow(const AppNotification& n, int position) {
    ui::ListRow row;
    row.key = work::rowKey(n.id, position);
    // The position goes into ref because tapped() needs the whole notification, and an id may be
    // empty. It counts within m_shown and is valid only as long as that list stays the one the
    // rows were made from.
    row.ref = QString::number(position);
    const bool unread = !n.readAt;
    row.icon = kindIcon(n.kind);
    row.iconInk = unread ? ui::Ink::accent : ui::Ink::muted;
    row.title = n.title;
    row.titleWeight = unread ? QFont::DemiBold : QFont::Normal;
    // A notice without a body shows its time right under the title, not after a blank line.
    const QString body = n.body.value_or(QString());
    // With the body "Report ready" the subtitle is that text, a line break and the time; with an
    // empty or missing body it is the time alone.
    row.subtitle = (body.isEmpty() ? QString() : body + QLatin1Char('\n')) + work::fmt(n.createdAt);
    return row;
}

} // namespace

NotificationsPage::NotificationsPage(AppState& state, std::function<void()> reload,
                                     std::function<void()> closeScreen, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_reload(std::move(reload))
    , m_closeScreen(std::move(closeScreen))
    , m_markAll(new QPushButton(QStringLiteral("Mark all read"), this))
    , m_list(new RowListView(new RowListModel(this), this))
    , m_binding(new ViewBinding(this, [this] { refresh(); })) {
    setObjectName(QStringLiteral("notificationsPage"));
    m_markAll->setObjectName(QStringLiteral("markAllRead"));
    m_markAll->setFlat(true);
    m_markAll->setCursor(Qt::PointingHandCursor);
    m_markAll->setFont(ui::textFont(13, QFont::Medium));
    m_list->setObjectName(QStringLiteral("notificationsList"));
    m_list->setEmptyText(QStringLiteral("No notifications."));

    auto* top = new QHBoxLayout;
    top->setContentsMargins(16, 6, 8, 0);
    top->addStretch();
    top->addWidget(m_markAll);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(top);
    column->addWidget(m_list, 1);

    connect(m_markAll, &QPushButton::clicked, this, [this] { work::markAllRead(m_state); });
    connect(m_list, &RowListView::rowActivated, this, &NotificationsPage::tapped);
    m_binding->followChanges(&state, &AppState::changed, AppState::Change::notifications);
    ui::followTheme(this, &NotificationsPage::restyle);
    restyle();
    // The binding answers later changes; this call shows what the state holds already.
    refresh();
}

void NotificationsPage::restyle() {
    ui::setTextColor(m_markAll, KeltoThemeX::tokens().accent);
}

void NotificationsPage::refresh() {
    // m_shown and the model's rows are replaced in the same step. Changing one without the other
    // would make a row's ref point at a different notification.
    m_shown = m_state.notifications();
    m_list->rowModel()->setItems(
        m_shown, [](const AppNotification& n, int i) { return work::rowKey(n.id, i); }, &notificationRow);
    // With an empty list there is nothing to mark, so the button goes and the list shows its empty
    // text.
    m_markAll->setVisible(!m_shown.isEmpty());
}

void NotificationsPage::tapped(const QString& key) {
    const ui::ListRow* row = m_list->rowModel()->find(key);
    // The key may belong to a row that a refresh has removed in the meantime.
    if (!row) return;
    // A copy, so a refresh that replaces m_shown while the tap is being handled cannot pull it
    // away.
    const AppNotification n = m_shown.value(row->ref.toInt());
    if (n.kind == QLatin1String("input")) {
        // A question without a task id cannot be answered in the dialog, so it falls through and
        // is treated like any other notification with a thread.
        if (const auto taskId = dataText(n, "task_id")) return askInDialog(n, *taskId);
    }
    const auto threadId = dataText(n, "thread_id");
    if (!threadId) return;
    // Only a thread the state already lists can be opened; for an unknown id the tap does nothing.
    // The closing of the screen is passed along as a callback, not done here.
    for (const Thread& thread : m_state.threads()) {
        if (thread.id != *threadId) continue;
        m_state.openThread(thread, ui::whileShown(this, [this] { m_closeScreen(); }));
        return;
    }
}

void NotificationsPage::askInDialog(const AppNotification& n, const QString& taskId) {
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("inputDialog"));
    dialog->setMaximumWidth(480);
    dialog->setWindowTitle(n.title);
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, KeltoThemeX::tokens().bg);
    dialog->setPalette(palette);
    QString title = n.title;
    // "Needs your input: Pick a date" becomes "Pick a date" on the card, while the window title
    // keeps the full text. The first occurrence is taken out wherever it stands in the title.
    if (const qsizetype at = title.indexOf(QStringLiteral("Needs your input: ")); at >= 0)
        title.remove(at, int(QStringLiteral("Needs your input: ").size()));
    // The question in the data comes first, then the body, then an empty text.
    const QString question = dataText(n, "question").value_or(n.body.value_or(QString()));
    // The card's answer closes the dialog and reloads the screen; closing it otherwise does nothing.
    auto* asked = new InputRequestCard(
        m_state, taskId, title, question, false,
        [dialog = QPointer<QDialog>(dialog), reload = m_reload] {
            if (dialog) dialog->accept();
            reload();
        },
        dialog);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(asked);
    // Asked for after the card is in the layout; before that the height hint would not include it.
    dialog->resize(480, dialog->sizeHint().height());
    ui::openDialog(dialog);
}
