/*
 * Shows the recent chats held by AppState and turns taps and menu choices in the list into calls
 * on that state. Changes in the state, taps on a day header and reset() all end in refresh(),
 * which builds the list's entries anew from the state's chats and the set of open day labels.
 * Rename and delete ask in a dialog first. Neither edits the list itself: the rows change when the
 * state reports a change and refresh() runs again.
 */
#include "ThreadSection.h"

#include "ShareDialog.h"
#include "ThreadList.h"
#include "base/Clock.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/ConfirmDialog.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/PlainLabel.h"
#include "ui/RenameDialog.h"
#include "ui/TextColor.h"
#include "ui/Themed.h"
#include "ui/ViewBinding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

// Keeps `state` as a reference, so the AppState must outlive this widget's use of it.
ThreadSection::ThreadSection(AppState& state, std::function<void()> afterPick, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_afterPick(std::move(afterPick)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(8, 0, 0, 0);
    auto* label = new ui::PlainLabel(QStringLiteral("RECENT CHATS"), this);
    QFont font = ui::textFont(11, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    label->setFont(font);
    ui::themedTextColor(label, ui::ink(&KeltoTokens::textMuted));
    heading->addWidget(label);
    heading->addStretch();
    auto* reload = IconButton::plain(QStringLiteral("refreshThreads"), QStringLiteral("Refresh"), this);
    reload->setIconSize(QSize(16, 16));
    ui::themedIcon(reload, QStringLiteral("refresh"), ui::ink(&KeltoTokens::textSecondary), 16);
    connect(reload, &QToolButton::clicked, this, [this] { m_state.loadThreads(); });
    heading->addWidget(reload);
    column->addLayout(heading);

    m_noChats = new ui::PlainLabel(QStringLiteral("No conversations yet."), this);
    m_noChats->setObjectName(QStringLiteral("noConversations"));
    m_noChats->setWordWrap(true);
    m_noChats->setFont(ui::textFont(12.5));
    m_noChats->setContentsMargins(8, 6, 8, 6);
    ui::themedTextColor(m_noChats, ui::ink(&KeltoTokens::textMuted));
    column->addWidget(m_noChats);

    m_list = new ThreadList(this);
    connect(m_list, &ThreadList::headerTapped, this, &ThreadSection::toggleSection);
    connect(m_list, &ThreadList::openRequested, this, [this](const Thread& thread) {
        m_state.openThread(thread);
        // The callback may be empty, and calling an empty std::function throws, hence the test. It
        // runs after openThread(), so it finds the state already asked to open the chat.
        if (m_afterPick) m_afterPick();
    });
    connect(m_list, &ThreadList::renameRequested, this, &ThreadSection::renameChat);
    connect(m_list, &ThreadList::deleteRequested, this, &ThreadSection::deleteChat);
    connect(m_list, &ThreadList::downloadRequested, this,
            [this](const Thread& thread) { m_state.downloadChat(thread); });
    connect(m_list, &ThreadList::shareRequested, this,
            [this](const Thread& thread) { showShareDialog(this, m_state, thread); });
    column->addWidget(m_list);

    auto* binding = new ViewBinding(this, [this] { refresh(); });
    // The share entry follows the profile and the hidden features.
    binding->followChanges(&state, &AppState::changed,
                           AppState::Change::threads | AppState::Change::conversation |
                               AppState::Change::session | AppState::Change::profile |
                               AppState::Change::preferences);
    // Fills the list for the first time. It has to come after m_noChats and m_list are made,
    // because refresh() uses both pointers without a check.
    refresh();
}

void ThreadSection::reset() {
    m_expanded.clear();
    refresh();
}

// Reads everything afresh, the clock included, so the day labels are right for the moment of the
// call. With no current chat, `current` stays empty and no id is passed as selected.
void ThreadSection::refresh() {
    std::optional<QString> current;
    if (m_state.currentThread()) current = m_state.currentThread()->id;
    m_list->setShareOffered(m_state.feature(QStringLiteral("share")));
    m_list->setEntries(ThreadList::threadRows(m_state.threads(), Clock::now(), m_expanded, current));
    m_noChats->setVisible(m_state.threads().isEmpty());
}

void ThreadSection::toggleSection(const QString& label) {
    // QSet::remove() returns true when the label was in the set, so one call both tests and
    // closes. A first tap on "12th Dec" finds nothing to remove and inserts it; a second tap
    // removes it again.
    if (!m_expanded.remove(label)) m_expanded.insert(label);
    refresh();
}

void ThreadSection::renameChat(const Thread& thread) {
    auto* dialog = new RenameDialog(thread.title.value_or(QString()), this);
    QPointer<AppState> state(&m_state);
    // The answer comes through a callback, so the chat is captured by copy and the state through a
    // QPointer, which turns null if the state is destroyed while the dialog is open. The dialog is
    // a plain pointer and must still exist when the callback reads its text.
    ui::openDialog(dialog, [dialog, state, thread](int result) {
        const QString name = dialog->text().trimmed();
        // A name of blanks alone is empty after trimming and leaves the old title in place, as
        // cancelling does.
        if (result != QDialog::Accepted || name.isEmpty() || !state) return;
        state->renameThread(thread, name);
    });
}

void ThreadSection::deleteChat(const Thread& thread) {
    const QString title = thread.title.value_or(QString());
    QPointer<AppState> state(&m_state);
    // A missing title and an empty one both read "Untitled" in the question. The chat is captured
    // by copy, so the answer applies to the chat asked about even if the list has changed
    // meanwhile.
    ui::confirmDialog(this, QStringLiteral("Delete chat?"),
                      QStringLiteral("Delete \"") + (title.isEmpty() ? QStringLiteral("Untitled") : title) +
                          QStringLiteral("\"? It leaves your list; the agent's memory notes are kept."),
                      [state, thread](bool yes) {
                          if (yes && state) state->deleteThread(thread);
                      });
}
