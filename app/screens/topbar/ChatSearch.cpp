/*
 * Searches a copy of the thread list by title and hands back the thread picked. An edit of the
 * field runs recompute(), which refills m_results and the visible list together, so a row number
 * means the same in both. choose() relies on that, stores the thread and closes the dialog.
 * showChatSearch() then reads the choice when the dialog has finished, and opens the thread or
 * just runs the callback.
 */
#include "ChatSearch.h"

#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/PlainLabel.h"
#include "ui/ThemeFollow.h"
#include "ui/Themed.h"
#include "ui/Tint.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Used for both matching and display, so typing "unt" also finds threads without a title.
QString shownTitle(const Thread& thread) {
    return thread.title ? *thread.title : QStringLiteral("Untitled");
}

} // namespace

QList<Thread> chatSearchResults(const QList<Thread>& threads, const QString& query, int limit) {
    const QString needle = query.toLower();
    QList<Thread> out;
    for (const Thread& thread : threads) {
        // Tested before a thread is added, so a limit of 0 gives an empty list.
        if (out.size() >= limit) break;
        if (shownTitle(thread).toLower().contains(needle)) out.append(thread);
    }
    return out;
}

QRect chatSearchGeometry(const QSize& window, int height) {
    const int width = qMin(ChatSearchDialog::maxWidth, window.width());
    const int x = (window.width() - width) / 2;
    // Alignment -1 is the top edge, 1 the bottom edge.
    const double free = qMax(0, window.height() - height);
    // For a 1000 by 800 window and a height of 300, x is 220, 500 pixels are free and y is 500 *
    // 0.4 / 2 = 100. A dialog taller than the window has nothing free and starts at 0.
    const int y = qRound(free * (1.0 + ChatSearchDialog::verticalAlignment) / 2.0);
    return QRect(x, y, width, height);
}

// Qt closes a popup on a click outside it, which leaves chosen() empty.
ChatSearchDialog::ChatSearchDialog(const QList<Thread>& threads, QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint)
    , m_threads(threads)
    , m_field(new QLineEdit(this))
    , m_list(new QListWidget(this))
    , m_empty(new ui::PlainLabel(QStringLiteral("No chats match"), this)) {
    setObjectName(QStringLiteral("chatSearch"));
    m_field->setObjectName(QStringLiteral("chatSearchField"));
    m_field->setPlaceholderText(QStringLiteral("Search chats"));
    ui::themedIcon(m_field->addAction(QIcon(), QLineEdit::LeadingPosition), QStringLiteral("search"),
                   ui::ink(&KeltoTokens::textSecondary), 18);
    m_field->setFont(ui::textFont(15));
    m_list->setObjectName(QStringLiteral("chatResults"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFont(ui::textFont(14));
    // Six rows at most, each one line: the list is as tall as its rows and never scrolls.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setUniformItemSizes(true);
    m_empty->setObjectName(QStringLiteral("chatNoResults"));
    m_empty->setContentsMargins(11, 6, 0, 0); // where a result's text starts
    const auto restyle = [this] {
        const auto& t = KeltoThemeX::tokens();
        m_list->setStyleSheet(
            QStringLiteral("QListWidget { background: transparent; }"
                           "QListWidget::item { padding: 7px 8px; border-radius: 8px; color: %1; }"
                           "QListWidget::item:hover, QListWidget::item:selected { background: %2; }")
                .arg(t.text.name(), t.accentSoft.name()));
        ui::tint(m_empty, QPalette::WindowText, t.textMuted);
    };
    // Styles the dialog for the present theme; followTheme() gets the same function for later
    // changes.
    restyle();
    ui::followTheme(this, restyle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    layout->addWidget(m_field);
    layout->addWidget(m_list);
    layout->addWidget(m_empty);
    layout->addSpacing(8);
    connect(m_field, &QLineEdit::textChanged, this, &ChatSearchDialog::recompute);
    // Enter takes the first result, and does nothing when there is none.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (!m_results.isEmpty()) choose(0);
    });
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { choose(m_list->row(item)); });
    // Fills the list for the still empty query, so threads show before anything is typed.
    recompute();
}

void ChatSearchDialog::recompute() {
    m_results = chatSearchResults(m_threads, m_field->text(), maxResults);
    m_list->clear();
    for (const Thread& thread : m_results)
        m_list->addItem(shownTitle(thread));
    m_list->setVisible(!m_results.isEmpty());
    m_empty->setVisible(m_results.isEmpty());
    const int rows = int(m_results.size());
    // Row 0 stands for all rows, which holds as they are one line each: three rows of 30 pixels
    // give 92. The empty case is set apart because sizeHintForRow(0) returns -1 without rows.
    m_list->setFixedHeight(rows > 0 ? rows * m_list->sizeHintForRow(0) + 2 : 0);
}

void ChatSearchDialog::choose(int row) {
    if (row < 0 || row >= m_results.size()) return;
    // Stored before accept(), which emits finished, whose handler reads chosen().
    m_chosen = m_results.at(row);
    accept();
}

void ChatSearchDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QWidget* window = parentWidget() ? parentWidget()->window() : nullptr) {
        const QRect area = chatSearchGeometry(window->size(), sizeHint().height());
        // The place is worked out inside the window, but a popup is positioned in screen
        // coordinates.
        setGeometry(QRect(window->mapToGlobal(area.topLeft()), area.size()));
    }
    m_field->setFocus();
}

void ChatSearchDialog::paintEvent(QPaintEvent*) {
    // Frameless, it stands out from the page by its outline, over the window's veil.
    const KeltoTokens& t = KeltoThemeX::tokens();
    QPainter p(this);
    p.fillRect(rect(), t.bg);
    p.setPen(t.border);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so the right
    // and bottom edges are pulled in to stay visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void showChatSearch(QWidget* context, AppState& state, std::function<void()> done) {
    auto* dialog = new ChatSearchDialog(state.threads(), context->window());
    // Reads as null if the state is destroyed while the search is open; then no thread is opened,
    // but `done` still runs.
    QPointer<AppState> guard(&state);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, guard, done = std::move(done)] {
        if (dialog->chosen() && guard) {
            // `done` is now openThread()'s to run; the return keeps it from being called here as
            // well.
            guard->openThread(*dialog->chosen(), done);
            return;
        }
        if (done) done();
    });
    ui::openDialog(dialog);
}
