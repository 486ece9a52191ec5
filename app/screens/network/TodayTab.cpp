/*
 * Shows a short list of suggested people as cards, with a goal field to steer the choice. load()
 * notes whether to pick anew and starts the loader; the loader's fetch takes that note and the
 * goal text, and its change signal leads back to present(). Two counters tie data to cards: one
 * grows when an answer is ready, the other catches up once the cards are rebuilt, so present() can
 * run at any change without redoing them. restyle() finds widgets by object name to colour them,
 * so it has to run again after new cards are made.
 */
#include "TodayTab.h"

#include "PersonRow.h"
#include "state/AppState.h"
#include "state/NetworkCalls.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/ElidedLabel.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/KeyedRows.h"
#include "ui/Notices.h"
#include "ui/PlainLabel.h"
#include "ui/RoundedPanel.h"
#include "ui/RowText.h"
#include "ui/ScrollPage.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {

const QString emptyText =
    QStringLiteral("Nobody stands out today. Give a goal above, or check back tomorrow.");

// No colour or icon is set here: restyle() looks the button up by `name` and gives it both, so a
// button with a new name needs its own loop there.
QPushButton* textButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(ui::textFont(13.5, QFont::Medium));
    return button;
}

} // namespace

// The loader is made before the widgets and its fetch reads m_goal, so the first load has to wait
// for the end of the body. restyle() also needs the goal field, the button and both labels to
// exist.
TodayTab::TodayTab(AppState& state, Ask ask, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_ask(std::move(ask))
    , m_loader(new Loader<TodayPicks>(
          [this](QObject* context, Loader<TodayPicks>::Done done) {
              // Reads and clears the flag in one step, so a wish to pick anew is spent by one
              // fetch. The goal is whatever the field holds when the fetch runs.
              network::loadToday(m_state, std::exchange(m_pickAnew, false), m_goal->text(), context,
                                 std::move(done));
          },
          this)) {
    setObjectName(QStringLiteral("todayTab"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const ui::ScrollPage page = ui::scrollPage(QStringLiteral("todayScroll"), this);
    QScrollArea* scroll = page.scroll;
    outer->addWidget(scroll);
    QWidget* content = page.content;
    m_column = page.column;
    m_column->setContentsMargins(16, 12, 16, 16);
    m_column->setSpacing(12);

    auto* goalRow = new QHBoxLayout;
    goalRow->setSpacing(6);
    m_goal = new QLineEdit(content);
    m_goal->setObjectName(QStringLiteral("todayGoal"));
    m_goal->setPlaceholderText(QStringLiteral("Optional goal: hiring a CTO, raising a seed round\u2026"));
    m_goal->setFont(ui::textFont(14));
    m_goal->setMinimumHeight(38);
    m_pickAgain = IconButton::plain(QStringLiteral("pickAgain"), QStringLiteral("Pick again"), content);
    m_pickAgain->setIconSize(QSize(22, 22));
    goalRow->addWidget(m_goal, 1);
    goalRow->addWidget(m_pickAgain);
    m_column->addLayout(goalRow);
    connect(m_goal, &QLineEdit::returnPressed, this, [this] { load(true); });
    connect(m_pickAgain, &QToolButton::clicked, this, [this] { load(true); });

    m_errorLabel = new ui::PlainLabel(content);
    m_errorLabel->setObjectName(QStringLiteral("todayError"));
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setFont(ui::textFont(13.5));
    m_column->addWidget(m_errorLabel);

    m_busy = new QWidget(content);
    m_busy->setObjectName(QStringLiteral("todayBusy"));
    auto* ringBox = new QHBoxLayout(m_busy);
    ringBox->setContentsMargins(0, 32, 0, 32);
    ringBox->addWidget(new BusyRing(28, m_busy), 0, Qt::AlignCenter);
    m_column->addWidget(m_busy);

    m_empty = new ui::PlainLabel(emptyText, content);
    m_empty->setObjectName(QStringLiteral("todayEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setFont(ui::textFont(13.5));
    m_empty->setContentsMargins(24, 32, 24, 32);
    m_column->addWidget(m_empty);
    // This stretch has to stay the last item: present() inserts the cards just before it.
    m_column->addStretch(1);

    ui::followTheme(this, &TodayTab::restyle);
    restyle();
    // The version grows only when an answer is ready. A change that reports a start or a failure
    // leaves it alone, so present() then updates the error, ring and empty line but not the cards.
    connect(m_loader, &LoaderBase::changed, this, [this] {
        if (m_loader->status().ready()) ++m_picksVersion;
        present();
    });
    present();
    load(false);
}

// With the reason "Changed jobs" the text reads "Why now: Changed jobs. Start from: ..."; with
// "Hiring now!" the exclamation mark stands and no period follows. The contact id goes in beside
// the name, so people who share a name can be told apart.
QString TodayTab::writePrompt(const TodayPick& pick) {
    const QString why = pick.why.value_or(QString());
    // A reason that ends its own sentence gets no second period.
    const bool ended =
        why.endsWith(QLatin1Char('.')) || why.endsWith(QLatin1Char('!')) || why.endsWith(QLatin1Char('?'));
    return QStringLiteral("Write a LinkedIn message to ") + pick.contact.name + QStringLiteral(" (contact ") +
           pick.id + QStringLiteral("). Why now: ") + why + (ended ? QString() : QStringLiteral(".")) +
           QStringLiteral(" Start from: \"") + pick.opener + QStringLiteral("\"");
}

// The flag is set before reload() because the fetch that reload() leads to reads it.
void TodayTab::load(bool refresh) {
    m_pickAnew = refresh;
    m_loader->reload();
}

void TodayTab::keyPressEvent(QKeyEvent* event) {
    // The desktop's refresh key in place of pulling the list down; it reaches the tab from any
    // child that leaves it alone.
    if (event->matches(QKeySequence::Refresh)) {
        // Returning without the base call leaves the event accepted, so the key does not travel on
        // to the parent widget.
        load(true);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Runs at each loader change. The ring shows only while there is neither a record nor a failure; a
// failure with earlier picks puts the error above the cards that remain.
void TodayTab::present() {
    const LoadStatus& status = m_loader->status();
    const std::optional<TodayPicks>& picks = m_loader->record();
    m_errorLabel->setText(status.error);
    m_errorLabel->setVisible(status.failed());
    m_busy->setVisible(!picks && !status.failed());
    m_empty->setVisible(picks && picks->total() == 0);
    // The cards stay until the next answer, which updates them in place: the card of a person
    // whose pick is the same is kept, a changed pick gets a new card.
    if (!picks || m_cardsVersion == m_picksVersion) return;
    m_cardsVersion = m_picksVersion;
    // The holder of the cards is made with the first answer and then reused. It shares the parent
    // of m_empty, the page's content widget.
    if (!m_cards) {
        m_cards = new QWidget(m_empty->parentWidget());
        m_cards->setObjectName(QStringLiteral("todayPicks"));
        auto* column = new QVBoxLayout(m_cards);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        m_cardRows = std::make_unique<KeyedRows>(column);
        // The last index belongs to the stretch, so the cards land before it. The column holds
        // five items at this point (goal row, error, ring, empty line, stretch), which makes the
        // index 4.
        m_column->insertWidget(m_column->count() - 1, m_cards);
    }
    // The picks are a short list: an answer of thousands builds the first cards and counts the
    // rest.
    const qsizetype shown = qMin<qsizetype>(picks->picks.size(), shownPicks);
    QStringList keys;
    QHash<QString, TodayPick> nowShown;
    for (qsizetype i = 0; i < shown; ++i) {
        const TodayPick& pick = picks->picks.at(i);
        // Keys must differ, or a repeated id would overwrite the earlier pick in nowShown. The
        // first pick with id "a" keeps the key "a"; a second one at position 2 gets "a", a newline
        // and "2".
        const QString key =
            nowShown.contains(pick.id) ? pick.id + QLatin1Char('\n') + QString::number(i) : pick.id;
        nowShown.insert(key, pick);
        keys << key;
    }
    // Only keys whose pick equals the one last shown count as unchanged. A key that is new to
    // m_shownPicks is compared with a default-made pick.
    QStringList unchanged;
    for (const QString& key : std::as_const(keys))
        if (m_shownPicks.value(key) == nowShown.value(key)) unchanged << key;
    // The count is part of the key, so another count means another row with fresh text. With a
    // total of 120 and 50 cards the key ends in 70.
    const QString moreKey = QStringLiteral("\nmore\n") + QString::number(picks->total() - shown);
    if (shown < picks->total()) {
        keys << moreKey;
        unchanged << moreKey;
    }
    // Two passes are needed because a key is just the person: a single sync would find the key of
    // a changed pick already there and keep its old card. The first pass leaves out changed picks
    // and makes nothing, the second builds what is then absent.
    m_cardRows->sync(unchanged, [](const QString&) -> QWidget* { return nullptr; });
    m_shownPicks = nowShown;
    // The lambda borrows this function's locals by reference, so it is only good for the length of
    // this sync.
    m_cardRows->sync(keys, [&](const QString& key) -> QWidget* {
        if (key != moreKey) return card(nowShown.value(key), m_cards);
        auto* more = new ui::PlainLabel(
            ui::moreText(picks->total() - shown, QStringLiteral("person"), QStringLiteral("people")),
            m_cards);
        more->setObjectName(QStringLiteral("todayMore"));
        more->setAlignment(Qt::AlignCenter);
        more->setFont(ui::textFont(13));
        return more;
    });
    // New cards come without fill, border or button colours until this call.
    restyle();
}

// Builds one card: person row, opener box if there is an opener, then the buttons. The caller
// passes a temporary pick, so the connections below copy what they need instead of holding the
// reference.
QWidget* TodayTab::card(const TodayPick& pick, QWidget* parent) {
    auto* card = new RoundedPanel(14, parent);
    card->setObjectName(QStringLiteral("todayCard"));
    card->setAccessibleName(pick.contact.displayName());
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(6);
    auto* row = new PersonRow(pick.contact, pick.why, {}, card);
    connect(row, &PersonRow::tapped, this, [this, id = pick.id] { Q_EMIT personOpened(id); });
    column->addWidget(row);
    if (!pick.opener.isEmpty()) {
        auto* box = new RoundedPanel(10, card);
        box->setObjectName(QStringLiteral("todayOpenerBox"));
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(12, 10, 12, 10);
        // At most openerLines, the last elided. Copy and Write take the whole opener.
        QFont italic = ui::textFont(13.5);
        italic.setItalic(true);
        auto* opener = new ElidedLabel(QStringLiteral("\u201c") + ui::rowText(pick.opener, openerLines) +
                                           QStringLiteral("\u201d"),
                                       openerLines, italic, KeltoThemeX::tokens().text, box);
        opener->setObjectName(QStringLiteral("todayOpener"));
        boxLayout->addWidget(opener);
        // The side margins equal the padding of PersonRow, which lines the box up with the row
        // above it.
        auto* boxRow = new QHBoxLayout;
        boxRow->setContentsMargins(PersonRow::sidePadding, 0, PersonRow::sidePadding, 0);
        boxRow->addWidget(box);
        column->addLayout(boxRow);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    buttons->setSpacing(4);
    QPushButton* write = textButton(QStringLiteral("writeIt"), QStringLiteral("Write it"), card);
    QPushButton* copy = textButton(QStringLiteral("copyOpener"), QStringLiteral("Copy"), card);
    buttons->addWidget(write);
    buttons->addWidget(copy);
    buttons->addStretch();
    column->addLayout(buttons);
    connect(write, &QPushButton::clicked, this, [this, pick] {
        // An empty std::function throws when called, hence the test.
        if (m_ask) m_ask(writePrompt(pick));
    });
    connect(copy, &QPushButton::clicked, this, [this, opener = pick.opener] {
        // The answer may come after the tab is gone. The guard is null by then, and no notice is
        // shown.
        m_state.copyText(opener, [guard = QPointer<TodayTab>(this)](bool copied) {
            if (guard)
                ui::pageNotice(guard, copied ? QStringLiteral("Copied") : QStringLiteral("Could not copy"),
                               380, 1000);
        });
    });
    return card;
}

// Called at a theme change and after each rebuild of the cards. The names set in card() and
// present() are what the searches below go by; renaming a widget in one place only would leave it
// unstyled.
void TodayTab::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    m_pickAgain->setIcon(ui::icon(QStringLiteral("auto_awesome"), t.accent, 22));
    ui::setTextColor(m_errorLabel, contrast::textTone(t, t.danger));
    ui::setTextColor(m_empty, t.textMuted);
    if (auto* more = findChild<QLabel*>(QStringLiteral("todayMore"))) ui::setTextColor(more, t.textMuted);
    ui::tint(m_goal, QPalette::Base, t.bg);
    ui::tint(m_goal, QPalette::Text, t.text);
    // Cards and opener boxes are both RoundedPanel, so the name is what keeps their fills apart.
    for (auto* card : findChildren<RoundedPanel*>(QStringLiteral("todayCard"))) {
        card->setFill(t.bg);
        card->setBorder(t.border, 1);
    }
    for (auto* box : findChildren<RoundedPanel*>(QStringLiteral("todayOpenerBox")))
        box->setFill(t.surfaceAlt);
    for (auto* label : findChildren<ElidedLabel*>(QStringLiteral("todayOpener")))
        label->setColor(t.text);
    for (auto* button : findChildren<QPushButton*>(QStringLiteral("writeIt"))) {
        ui::setTextColor(button, t.accent);
        button->setIcon(ui::icon(QStringLiteral("edit_note"), t.accent, 18));
    }
    for (auto* button : findChildren<QPushButton*>(QStringLiteral("copyOpener"))) {
        ui::setTextColor(button, t.accent);
        button->setIcon(ui::icon(QStringLiteral("content_copy"), t.accent, 16));
    }
}
