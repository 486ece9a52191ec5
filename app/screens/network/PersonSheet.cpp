/*
 * Shows one contact's record in a bottom sheet, with actions, an opt-out switch and the latest
 * messages. The sheet's content asks its loader for the record and present() picks one of three
 * pages: the ring, the error or the body. The body is built on the first record and from then on
 * refilled by showPerson(), after which restyle() colours it, new bubbles included. The content
 * does not close itself or talk to the agent: it emits closeRequested and askRequested, which the
 * free function showPerson() at the end connects to the frame.
 */
#include "PersonSheet.h"

#include "NetworkScreen.h"
#include "state/AppState.h"
#include "state/NetworkCalls.h"
#include "theme/KeltoThemeX.h"
#include "ui/BottomSheet.h"
#include "ui/BusyRing.h"
#include "ui/Fonts.h"
#include "ui/KeyedRows.h"
#include "ui/LineHeight.h"
#include "ui/Notices.h"
#include "ui/PlainLabel.h"
#include "ui/RoundedPanel.h"
#include "ui/RowText.h"
#include "ui/ScrollPage.h"
#include "ui/Switch.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"
#include "ui/WrapLayout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The outer width of a bubble; its text has 24 less, for the margins of 12 on either side set in
// bubbleLine().
constexpr int bubbleWidth = 420;
// The most lines of the summary and of a message the sheet shows.
constexpr int summaryLines = 12;
constexpr int bubbleLines = 40;

// Accepts http and https addresses that name a host. A host name typed without a scheme is
// refused, because QUrl reads it as a path and finds no host.
bool webAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The name becomes the object name, by which restyle() finds the label again; a label renamed here
// loses its colour unless the table there follows.
QLabel* plainLabel(const QString& name, const QString& text, qreal size, QWidget* parent,
                   QFont::Weight weight = QFont::Normal) {
    auto* label = new ui::PlainLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setFont(ui::textFont(size, weight));
    return label;
}

QPushButton* actionButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    // Inside a QDialog, push buttons are auto-default, and Enter could then set off an action that
    // nobody chose.
    button->setAutoDefault(false);
    button->setFont(ui::textFont(14, QFont::Medium));
    button->setMinimumHeight(36);
    return button;
}

// The text of a message bubble: as wide as its text up to the bubble's width, then wrapped; it
// narrows with a narrow sheet.
class BubbleText : public ui::PlainLabel {
public:
    using ui::PlainLabel::PlainLabel;
    QSize sizeHint() const override {
        // The text is measured wrapped at 396, and the widest line plus 2 of slack becomes the
        // width: a line of 50 asks for 52, one of 395 for 396. The height then follows from that
        // width.
        const int inner = bubbleWidth - 24;
        // Measured once per text and face: a layout asks again and again.
        if (m_wideFor != std::pair{text(), font()}) {
            m_wideFor = {text(), font()};
            m_wide = fontMetrics().boundingRect(QRect(0, 0, inner, 10000), Qt::TextWordWrap, text()).width();
        }
        const int width = std::min(inner, m_wide + 2);
        return {width, heightForWidth(width)};
    }

private:
    // The font is part of the key because it is set after the text, so a size asked for in between
    // must not stick.
    mutable std::pair<QString, QFont> m_wideFor;
    mutable int m_wide = 0;
};

} // namespace

// Puts the ring and error pages in place and starts the load; the body has to wait for a record.
// The loader is connected before reload() is called, so a change reported at once is not missed.
PersonSheet::PersonSheet(AppState& state, const QString& id, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_id(id)
    , m_loader(new Loader<PersonRecord>(
          [this](QObject* context, Loader<PersonRecord>::Done done) {
              network::loadPerson(m_state, m_id, context, std::move(done));
          },
          this)) {
    setObjectName(QStringLiteral("personSheet"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);

    m_busy = new QWidget(m_pages);
    m_busy->setObjectName(QStringLiteral("personBusy"));
    auto* ringBox = new QVBoxLayout(m_busy);
    ringBox->addWidget(new BusyRing(32, 3, BusyRing::Tone::Accent, m_busy), 0, Qt::AlignCenter);
    m_pages->addWidget(m_busy);

    m_errorLabel = plainLabel(QStringLiteral("personError"), {}, 14, m_pages);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setContentsMargins(32, 32, 32, 32);
    m_pages->addWidget(m_errorLabel);

    ui::followTheme(this, &PersonSheet::restyle);
    connect(m_loader, &LoaderBase::changed, this, [this] {
        if (!m_loader->pending()) present();
    });
    present();
    m_loader->reload();
}

QString PersonSheet::writePrompt(const QString& name, const QString& id) {
    // The id goes along because a name alone may fit several contacts. "Ada" with the id "c42"
    // gives "Write a LinkedIn message to Ada (contact c42)." and the request to read the
    // conversation first.
    return QStringLiteral("Write a LinkedIn message to ") + name + QStringLiteral(" (contact ") + id +
           QStringLiteral("). Read our conversation first and suggest what to say.");
}

QString PersonSheet::introsPrompt(const QString& name) {
    return QStringLiteral("Who in my network can introduce me to people like ") + name +
           QStringLiteral(", or who does ") + name + QStringLiteral(" know that I should meet?");
}

void PersonSheet::present() {
    // A failure comes first, so it is shown even when an earlier record is still held.
    if (m_loader->status().failed()) {
        m_errorLabel->setText(m_loader->status().error);
        m_pages->setCurrentWidget(m_errorLabel);
        restyle();
        return;
    }
    if (!person()) {
        m_pages->setCurrentWidget(m_busy);
        return;
    }
    // Built once; a new record updates it in place, so its scroll position is kept.
    if (!m_body) buildBody();
    showPerson(*person());
    m_pages->setCurrentWidget(m_body);
    // Has to follow showPerson(), since bubbles made there have no colours of their own yet.
    restyle();
}

// The order of the four calls is the order on screen. The spacing is set before them because
// addConversation() copies it from the column.
void PersonSheet::buildBody() {
    const ui::ScrollPage page = ui::scrollPage(QStringLiteral("personScroll"), m_pages);
    QVBoxLayout* column = page.column;
    column->setContentsMargins(24, 4, 24, 24);
    column->setSpacing(8);
    addIdentity(column);
    addActions(column);
    addOptOut(column);
    addConversation(column);
    m_body = page.scroll;
    m_pages->addWidget(page.scroll);
}

void PersonSheet::addIdentity(QVBoxLayout* column) {
    QWidget* body = column->parentWidget();
    m_name = plainLabel(QStringLiteral("personName"), {}, 22, body, QFont::Bold);
    m_role = plainLabel(QStringLiteral("personRole"), {}, 14, body);
    // Rich text only for the line height; the summary itself stays plain.
    m_summary = plainLabel(QStringLiteral("personSummary"), {}, 14, body);
    // The label now reads its text as markup, so showPerson() passes the summary through
    // spacedHtml() and does not set it directly.
    m_summary->setTextFormat(Qt::RichText);
    m_facts = plainLabel(QStringLiteral("personFacts"), {}, 12.5, body);
    for (QLabel* label : {m_name, m_role, m_summary, m_facts})
        column->addWidget(label);
}

void PersonSheet::addActions(QVBoxLayout* column) {
    auto* actions = new QWidget(column->parentWidget());
    auto* wrap = new WrapLayout(8, 8, actions);
    wrap->setContentsMargins(0, 6, 0, 6);
    auto* write = actionButton(QStringLiteral("writeToThem"), QStringLiteral("Write to them"), actions);
    wrap->addWidget(write);
    // The name is read at the click and not captured, since the body outlives the record it was
    // built for. The button exists only once there has been a record.
    connect(write, &QPushButton::clicked, this,
            [this] { Q_EMIT askRequested(writePrompt(this->person()->name, m_id)); });
    m_profile = actionButton(QStringLiteral("profile"), QStringLiteral("Profile"), actions);
    wrap->addWidget(m_profile);
    connect(m_profile, &QPushButton::clicked, this, &PersonSheet::openProfile);
    auto* intros = actionButton(QStringLiteral("intros"), QStringLiteral("Intros"), actions);
    wrap->addWidget(intros);
    connect(intros, &QPushButton::clicked, this,
            [this] { Q_EMIT askRequested(introsPrompt(this->person()->name)); });
    column->addWidget(actions);
}

void PersonSheet::addOptOut(QVBoxLayout* column) {
    QWidget* body = column->parentWidget();
    auto* switchRow = new QHBoxLayout;
    switchRow->setSpacing(12);
    auto* switchText = new QVBoxLayout;
    switchText->setSpacing(2);
    switchText->addWidget(
        plainLabel(QStringLiteral("optOutTitle"), QStringLiteral("Do not contact"), 14, body, QFont::Medium));
    switchText->addWidget(plainLabel(QStringLiteral("optOutSubtitle"),
                                     QStringLiteral("No campaign will message them"), 12.5, body));
    switchRow->addLayout(switchText, 1);
    m_switch = new Switch(body);
    m_switch->setObjectName(QStringLiteral("doNotContact"));
    m_switch->setAccessibleName(QStringLiteral("Do not contact"));
    // The signal also follows a change made in code, so setChecked() calls on this switch are
    // wrapped in a QSignalBlocker.
    connect(m_switch, &Switch::toggled, this, &PersonSheet::optOut);
    switchRow->addWidget(m_switch, 0, Qt::AlignVCenter);
    column->addLayout(switchRow);
}

void PersonSheet::addConversation(QVBoxLayout* column) {
    // The divider, the caption and the bubbles, shown while there are messages; 6 more than the
    // sheet's gap stands above and below the divider.
    m_conversation = new QWidget(column->parentWidget());
    auto* lines = new QVBoxLayout(m_conversation);
    lines->setContentsMargins(0, 6, 0, 0);
    // With the column's spacing of 8, the divider has 14 above it and 14 below.
    lines->setSpacing(column->spacing());
    auto* divider = new QFrame(m_conversation);
    divider->setObjectName(QStringLiteral("personDivider"));
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    lines->addWidget(divider);
    lines->addSpacing(6);
    auto* caption = plainLabel(QStringLiteral("conversationCaption"), QStringLiteral("CONVERSATION"), 11.5,
                               m_conversation, QFont::Bold);
    QFont spaced = caption->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    caption->setFont(spaced);
    lines->addWidget(caption);
    // The divider, the spacing and the caption make the count 3 here, and the bubbles come after
    // them. Fixed items added to this layout later would upset that position.
    m_bubbles = std::make_unique<KeyedRows>(lines, lines->count());
    column->addWidget(m_conversation);
}

void PersonSheet::showPerson(const PersonRecord& person) {
    // Cut to what the sheet, at its widest, can mean to show before it is laid out: a selectable
    // label lays its whole text out again at every width it is asked.
    m_name->setText(ui::rowText(person.name, 2, BottomSheet::maxWidth));
    m_role->setText(ui::rowText(person.roleLine(), 3, BottomSheet::maxWidth));
    // One of the three is enough for the line to show; with none of them it takes no room.
    m_role->setVisible(person.title || person.company || person.city);
    const QString summary =
        ui::rowText(person.summary.value_or(QString()), summaryLines, BottomSheet::maxWidth);
    m_summary->setText(person.summary ? ui::spacedHtml(summary, m_summary->font(), 1.4) : QString());
    // The label's own text is markup, so assistive tools get the plain summary here.
    m_summary->setAccessibleDescription(summary);
    m_summary->setVisible(person.summary.has_value());
    m_facts->setText(person.factsLine());
    m_profile->setVisible(person.profileUrl.has_value());
    {
        // Without the blocker, showing a loaded record would look like a user's click and send an
        // opt-out request.
        const QSignalBlocker quiet(m_switch);
        m_switch->setChecked(person.optedOut);
    }
    // A bubble shows one message at its place; it is kept while the message there is the same.
    const QList<PersonMessage> latest = person.latest(15);
    QStringList keys;
    // The position in the key keeps equal messages apart: two incoming "ok" in a row become
    // "0\nin\nok" and "1\nin\nok". It also means that when messages move to other places, their
    // keys change and their bubbles are made anew.
    for (const PersonMessage& entry : latest)
        keys << QString::number(keys.size()) +
                    (entry.out ? QStringLiteral("\nout\n") : QStringLiteral("\nin\n")) + entry.text;
    // The keys are unique, so indexOf() finds the one message meant. The function holds the local
    // lists by reference and must not be kept beyond this call.
    m_bubbles->sync(keys, [&](const QString& key) { return bubbleLine(latest.at(keys.indexOf(key))); });
    m_conversation->setVisible(!latest.isEmpty());
}

// Makes one message's row without colours; present() calls restyle() afterwards to fill them in.
QWidget* PersonSheet::bubbleLine(const PersonMessage& entry) {
    auto* row = new QWidget(m_conversation);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* bubble = new RoundedPanel(14, row);
    bubble->setObjectName(QStringLiteral("bubble"));
    // restyle() reads this property to choose the fill, so a theme change needs no look at the
    // messages.
    bubble->setProperty("out", entry.out);
    bubble->setMaximumWidth(bubbleWidth);
    auto* inside = new QVBoxLayout(bubble);
    inside->setContentsMargins(12, 8, 12, 8);
    auto* text = new BubbleText(
        ui::firstLines(ui::rowText(entry.text, bubbleLines, bubbleWidth), bubbleLines), bubble);
    text->setObjectName(QStringLiteral("bubbleText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setFont(ui::textFont(13.5));
    inside->addWidget(text);
    // The stretch pushes the bubble to one side: before it for an outgoing message, which then
    // stands on the right, and after it for an incoming one.
    if (entry.out) line->addStretch(1);
    line->addWidget(bubble, 0);
    if (!entry.out) line->addStretch(1);
    return row;
}

void PersonSheet::openProfile() {
    const QString address = person() ? person()->profileUrl.value_or(QString()) : QString();
    // The address is handed on only when it passes the check; a refused one and one that could not
    // be opened end in the same notice.
    if (!webAddress(address) || !m_state.openUrl(address))
        ui::pageNotice(this, QStringLiteral("This profile address can't be opened."));
}

// The switch has already flipped when this runs. If the loaded value is off and the user turns it
// on, the switch goes back to off, the request is sent with on, and success closes the sheet. On
// failure the sheet stays open with the switch still at the loaded value. Resetting it must not
// emit toggled, or this method would call itself.
void PersonSheet::optOut(bool on) {
    // The switch keeps the loaded value; the service's answer decides what happens.
    {
        const QSignalBlocker quiet(m_switch);
        m_switch->setChecked(person() && person()->optedOut);
    }
    network::setOptedOut(m_state, m_id, on, this, [this](bool done) {
        if (done) Q_EMIT closeRequested();
    });
}

void PersonSheet::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    ui::setTextColor(m_errorLabel, t.textSecondary);
    // The theme can change, or a load can fail, before a record has come; there is just the error
    // label to colour then.
    if (!m_body) return;
    const auto label = [this](const char* name) { return m_body->findChild<QLabel*>(QLatin1String(name)); };
    ui::tint(m_body, QPalette::Window, t.bg);
    if (QScrollArea* scroll = qobject_cast<QScrollArea*>(m_body); scroll && scroll->widget())
        ui::tint(scroll->widget(), QPalette::Window, t.bg);
    const std::pair<const char*, QColor> inks[] = {
        {"personName", t.text},
        {"personRole", t.textSecondary},
        {"personSummary", t.text},
        {"personFacts", t.textMuted},
        {"optOutTitle", t.text},
        {"optOutSubtitle", t.textMuted},
        {"conversationCaption", t.textMuted},
    };
    // Labels are looked up by object name, and one that is not found is passed over in silence.
    for (const auto& [name, color] : inks)
        if (QLabel* found = label(name)) ui::setTextColor(found, color);
    if (auto* write = m_body->findChild<QPushButton*>(QStringLiteral("writeToThem")))
        ui::fillButton(write, t.accent, t.bg, QStringLiteral("edit_note"));
    if (auto* profile = m_body->findChild<QPushButton*>(QStringLiteral("profile")))
        ui::outlineButton(profile, t.accent, t.border, QStringLiteral("open_in_new"));
    if (auto* intros = m_body->findChild<QPushButton*>(QStringLiteral("intros")))
        ui::outlineButton(intros, t.accent, t.border, QStringLiteral("hub"));
    if (auto* divider = m_body->findChild<QFrame*>(QStringLiteral("personDivider")))
        ui::tint(divider, QPalette::Window, t.border);
    for (auto* bubble : m_body->findChildren<RoundedPanel*>(QStringLiteral("bubble"))) {
        bubble->setFill(bubble->property("out").toBool() ? t.accentSoft : t.surfaceAlt);
        if (auto* text = bubble->findChild<QLabel*>(QStringLiteral("bubbleText")))
            ui::setTextColor(text, t.text);
    }
}

BottomSheet* showPerson(QWidget* view, AppState& state, const QString& id, std::function<void()> closed) {
    auto* sheet = new BottomSheet(view);
    sheet->setObjectName(QStringLiteral("personSheetFrame"));
    auto* content = new PersonSheet(state, id);
    sheet->setContent(content);
    // The sheet is the receiver here, so these connections end with it.
    QObject::connect(content, &PersonSheet::closeRequested, sheet, &QDialog::accept);
    QObject::connect(
        content, &PersonSheet::askRequested, sheet,
        [sheet, view = QPointer<QWidget>(view), state = QPointer<AppState>(&state)](const QString& prompt) {
            sheet->accept();
            if (view && state) askAgentDefault(view, *state, prompt);
        });
    // With the view as context, the callback is not run once the view has been destroyed. It runs
    // however the sheet was closed, so the result code is dropped.
    if (closed) QObject::connect(sheet, &QDialog::finished, view, [closed](int) { closed(); });
    sheet->raiseSheet();
    return sheet;
}
