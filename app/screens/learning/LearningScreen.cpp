/*
 * Lists proposed and published skills with the remarks of past passes, and lets the user start a
 * pass, publish or dismiss a proposal, and edit or remove a skill. load() fetches one record; once
 * it is ready, present() compares it with m_shown and syncs each section through its KeyedRows.
 * Rows are found again by their key, so a key has to hold whatever its row shows. The actions call
 * the learning functions, show a notice on failure and, where the lists can have changed, load
 * again. Parts carry their colour role as a property, so that restyle() can repaint them in place.
 */
#include "LearningScreen.h"

#include "state/AppState.h"
#include "state/LearningCalls.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/CardFrame.h"
#include "ui/DialogButton.h"
#include "ui/Dialogs.h"
#include "ui/ElidedLabel.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/KeyedRows.h"
#include "ui/LineHeight.h"
#include "ui/MoreLine.h"
#include "ui/Notices.h"
#include "ui/PlainLabel.h"
#include "ui/RowText.h"
#include "ui/ScrollPage.h"
#include "ui/TextColor.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"

#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

const QString introText = QStringLiteral(
    "Every night the agent reads your finished conversations, notices work that repeats and drafts "
    "instructions for it. Nothing changes until you publish a proposal; a published skill loads on your "
    "next message and can be edited or removed here.");

// The token a part of the page is drawn in; kept on the part, so that a theme change paints the
// page again without building it again.
enum class Ink { text, secondary, muted, accent, danger };

// The switch has no default branch, so a compiler can warn when an Ink is added without a case.
// The return after it serves a number outside the enum, since paintInks() makes Inks from stored
// integers.
QColor inkColor(Ink ink) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    switch (ink) {
    case Ink::text:
        return t.text;
    case Ink::secondary:
        return t.textSecondary;
    case Ink::muted:
        return t.textMuted;
    case Ink::accent:
        return t.accent;
    case Ink::danger:
        return t.danger;
    }
    return t.text;
}

// Property names by which paintInks() tells the parts apart. The filled mark belongs on a
// QPushButton and the icon name on a QLabel only, because paintInks() casts to these types without
// a check.
const char* const inkProperty = "learningInk";
const char* const filledProperty = "learningFilled";
const char* const iconProperty = "learningIcon";

void paintTextButton(QPushButton* button, Ink ink) {
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 4px 10px; color: %1;"
                                         " font-weight: 500; }")
                              .arg(inkColor(ink).name()));
}

// The colour is fixed in the pixmap, so a theme change needs a new one. It is drawn for the
// label's own pixel ratio to stay sharp on dense screens.
void paintIcon(QLabel* icon) {
    icon->setPixmap(ui::iconPixmap(icon->property(iconProperty).toString(), inkColor(Ink::accent), 20,
                                   icon->devicePixelRatioF()));
}

// Paints every part under `root` in the theme's colours, as each part's ink says.
void paintInks(QWidget* root) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    // findChildren() goes down through all levels, so parts inside cards and rows are reached as
    // well. Widgets with none of the three properties are left as they are.
    for (QWidget* part : root->findChildren<QWidget*>()) {
        if (part->property(filledProperty).toBool()) {
            ui::fillButton(static_cast<QPushButton*>(part), t.accent, t.bg);
        } else if (part->property(iconProperty).isValid()) {
            paintIcon(static_cast<QLabel*>(part));
        } else if (const QVariant ink = part->property(inkProperty); ink.isValid()) {
            // Each kind takes its colour in its own way: a button through its style sheet, which
            // is written whole again, an ElidedLabel through setColor(), and other parts through
            // ui::setTextColor().
            if (auto* button = qobject_cast<QPushButton*>(part))
                paintTextButton(button, Ink(ink.toInt()));
            else if (auto* elided = qobject_cast<ElidedLabel*>(part))
                elided->setColor(inkColor(Ink(ink.toInt())));
            else
                ui::setTextColor(part, inkColor(Ink(ink.toInt())));
        }
    }
}

// Stores the ink and also paints it at once: a row built after the last restyle() would otherwise
// lack its colour until the next theme change. Plain text keeps markup in names and instructions
// from being interpreted.
QLabel* textLabel(const QString& name, const QString& text, qreal px, QFont::Weight weight, Ink ink,
                  QWidget* parent) {
    auto* label = new ui::PlainLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(ui::textFont(px, weight));
    label->setProperty(inkProperty, int(ink));
    ui::setTextColor(label, inkColor(ink));
    return label;
}

QPushButton* textButton(const QString& name, const QString& text, Ink ink, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty(inkProperty, int(ink));
    paintTextButton(button, ink);
    return button;
}

// Uses the same two tokens as the filled branch of paintInks(); change both together, or the
// button changes its look at the next theme change.
QPushButton* filledButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty(filledProperty, true);
    const KeltoTokens& t = KeltoThemeX::tokens();
    ui::fillButton(button, t.accent, t.bg);
    return button;
}

// A column without margins at the page's spacing, for a list of the page.
QVBoxLayout* listColumn(QWidget* box) {
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    return column;
}

// What a proposal card shows; a card is kept while its proposal shows the same.
QString proposalKey(const LearningProposal& proposal) {
    // Holds each field the card draws, so a change in one of them gives a new key and with it a
    // new card. The id belongs here because the card's buttons act on the copy of the proposal
    // they were built with.
    return QStringList{proposal.id, proposal.heading(), proposal.when, proposal.instructions,
                       QString::number(proposal.evidence)}
        .join(QLatin1Char('\n'));
}

// The key of a row that is no entry: the placeholder of an empty list, or the heading among the
// insights. It cannot meet an insight key, which starts with a number, nor a proposal key, which
// has at least four line breaks where this has one.
const QString emptyKey = QStringLiteral("\nempty");
// The most lines of an insight the page shows: a longer one is cut before it is laid out.
constexpr int insightLines = 6;

// A dialog 640 wide: the title, an optional small line, an optional field label, then a
// monospace field at most `maxLines` tall holding `text`, and two buttons at its foot.
struct EditDialog {
    // The field and the button are children of the dialog, so these pointers are good only as long
    // as it lives.
    QDialog* dialog;
    QPlainTextEdit* field;
    QPushButton* confirm;
};

// The order of these fields matters twice: callers name them in designated initialisers, which
// must follow the declaration, and editDialog() unpacks them by position. Move a field only
// together with both.
struct EditDialogParts {
    QString name; // the dialog's object name
    QString title;
    std::optional<QString> line{};
    QString fieldLabel{};
    QString text{};
    int maxLines = 14;
    QString cancelText = QStringLiteral("Cancel");
    QString confirmText;
};

EditDialog editDialog(QWidget* parent, const EditDialogParts& parts) {
    const auto& [name, title, line, fieldLabel, text, maxLines, cancelText, confirmText] = parts;
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    dialog->setFixedWidth(640);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(
        textLabel(QStringLiteral("dialogTitle"), title, 18, QFont::DemiBold, Ink::text, dialog));
    if (line)
        layout->addWidget(
            textLabel(QStringLiteral("dialogLine"), *line, 12.5, QFont::Normal, Ink::muted, dialog));
    if (!fieldLabel.isEmpty())
        layout->addWidget(
            textLabel(QStringLiteral("fieldLabel"), fieldLabel, 12.5, QFont::Medium, Ink::secondary, dialog));
    auto* field = new QPlainTextEdit(dialog);
    field->setObjectName(QStringLiteral("dialogField"));
    // The skill dialog gives no field label, so its title names the field for screen readers.
    field->setAccessibleName(fieldLabel.isEmpty() ? title : fieldLabel);
    field->setFont(ui::monoFont(12.5));
    field->setPlainText(text);
    const QFontMetrics metrics(field->font());
    const int lineHeight = metrics.lineSpacing();
    // The theme's field chrome (focus border plus padding) takes 9 px on each side; without it the
    // last line is cut through the middle.
    constexpr int chrome = 2 * 9 + 2;
    // Lines as they wrap in the field (the dialog's width less its margins, the chrome, the
    // document's margins and room for a scroll bar), from 3 up to `maxLines` before it scrolls.
    const int textWidth = 640 - 48 - chrome - 2 * int(field->document()->documentMargin()) - 12;
    // With Qt's default document margin of 4, textWidth is 640 - 48 - 20 - 8 - 12 = 552. The
    // rectangle is made far taller than the text needs, so that only its width shapes the result;
    // the height found, divided by the line height, is the number of lines.
    const int wrapped =
        metrics.boundingRect(QRect(0, 0, textWidth, 1 << 20), Qt::TextWordWrap, text).height() / lineHeight;
    // A one-line text still gets 3 lines, and one that wraps to 40 with a maxLines of 14 gets 14
    // and scrolls.
    const int lines = qBound(3, wrapped, maxLines);
    // Adds back vertically what is not text. With a line height of 17, 14 lines and a document
    // margin of 4, that is 238 + 8 + 20 = 266.
    field->setFixedHeight(lineHeight * lines + 2 * int(field->document()->documentMargin()) + chrome);
    layout->addWidget(field);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch();
    auto* cancel =
        ui::dialogButton(QStringLiteral("dialogCancel"), cancelText, ui::DialogRole::cancel, dialog);
    QPushButton* confirm =
        ui::dialogButton(QStringLiteral("dialogConfirm"), confirmText, ui::DialogRole::primary, dialog);
    row->addWidget(cancel);
    row->addWidget(confirm);
    layout->addLayout(row);
    // The buttons only end the dialog with a result code. What follows is up to the callback that
    // publish() and edit() give to ui::openDialog().
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    field->setFocus();
    return {dialog, field, confirm};
}

} // namespace

LearningScreen::LearningScreen(AppState& state, QWidget* parent)
    : PageFrame(QStringLiteral("Learned skills"), parent)
    , m_state(state)
    , m_loader(new Loader<LearningRecord>(
          [this](QObject* context, Loader<LearningRecord>::Done done) {
              learning::load(m_state, context, std::move(done));
          },
          this))
    , m_learn(new QPushButton(QStringLiteral("Learn now"), this))
    , m_pages(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("learningScreen"));
    m_learn->setObjectName(QStringLiteral("learnNow"));
    m_learn->setFlat(true);
    m_learn->setAutoDefault(false);
    m_learn->setCursor(Qt::PointingHandCursor);
    auto* refresh = new IconButton(QStringLiteral("refreshButton"), QStringLiteral("refresh"),
                                   QStringLiteral("Refresh"), this);
    actions()->addWidget(m_learn);
    actions()->addWidget(refresh);
    connect(m_learn, &QPushButton::clicked, this, &LearningScreen::run);
    connect(refresh, &QToolButton::clicked, this, [this] { load(); });

    auto* ringHolder = new QWidget(m_pages);
    auto* ringBox = new QGridLayout(ringHolder);
    ringBox->addWidget(new BusyRing(28, ringHolder), 0, 0, Qt::AlignCenter);
    m_pages->setObjectName(QStringLiteral("learningPages"));
    // The ring has to be added first: present() shows it as index 0 and the scrolled content as
    // index 1.
    m_pages->addWidget(ringHolder);
    const ui::ScrollPage page = ui::scrollPage(QStringLiteral("learningScroll"), m_pages);
    m_scroll = page.scroll;
    page.content->setObjectName(QStringLiteral("learningContent"));
    m_pages->addWidget(m_scroll);
    body()->addWidget(m_pages, 1);
    // Has to come before restyle(), which paints the parts under m_scroll, and before the first
    // record, which is synced into the KeyedRows made here.
    buildContent(page.column);

    ui::followTheme(this, &LearningScreen::restyle);
    restyle();
    connect(m_loader, &LoaderBase::changed, this, [this] {
        // Only a finished load redraws, so the page keeps its content while a reload runs and no
        // ring flashes in between.
        if (m_loader->status().ready()) present();
    });
    load();
}

// `then` goes to the loader's reloadThen(); run() uses it to free its button.
void LearningScreen::load(std::function<void()> then) {
    m_loader->reloadThen(std::move(then));
}

// Can be called at any time once the page is built. The button follows m_running on each call,
// while the sections are synced only when the record differs from the one shown, so a call that
// just ends a run leaves the lists alone.
void LearningScreen::present() {
    m_learn->setText(m_running ? QStringLiteral("Learning\u2026") : QStringLiteral("Learn now"));
    m_learn->setEnabled(!m_running);
    // Without a record there is nothing to sync, so the ring stays and m_shown is left as it is.
    if (!record()) {
        m_pages->setCurrentIndex(0);
        return;
    }
    if (m_shown != record()) {
        // Each part is brought up to date in place, so the scroll position and the cards that
        // stay are kept.
        m_shown = record();
        showLastPass(*m_shown);
        showProposals(*m_shown);
        showPublished(*m_shown);
        showInsights(*m_shown);
    }
    m_pages->setCurrentIndex(1);
}

void LearningScreen::buildContent(QVBoxLayout* column) {
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(10);
    addIntro(column);
    column->addSpacing(8);
    addProposals(column);
    column->addSpacing(8);
    addPublished(column);
    // No spacing is added before this one: the insights box has the 8 pixels as its own top
    // margin, so the gap goes away with the box when it is hidden.
    addInsights(column);
}

void LearningScreen::addIntro(QVBoxLayout* column) {
    QWidget* content = column->parentWidget();
    // Starts without text, because ui::spacedHtml() needs the font that textLabel() gives the
    // label.
    QLabel* intro =
        textLabel(QStringLiteral("learningIntro"), QString(), 14, QFont::Normal, Ink::secondary, content);
    // Our own fixed text, so rich text only for its line spacing.
    intro->setTextFormat(Qt::RichText);
    intro->setText(ui::spacedHtml(introText, intro->font(), 1.5));
    column->addWidget(intro);
    // The line of the last pass, when there was one, stands right below.
    m_lastPass = std::make_unique<KeyedRows>(column, 1);
}

void LearningScreen::addProposals(QVBoxLayout* column) {
    QWidget* content = column->parentWidget();
    column->addWidget(textLabel(QStringLiteral("proposalsHeading"), QStringLiteral("Proposals"), 16,
                                QFont::DemiBold, Ink::text, content));
    auto* box = new QWidget(content);
    // The rows get a layout of their own, so that syncing them does not have to reckon with the
    // page's headings and gaps.
    QVBoxLayout* rows = listColumn(box);
    m_proposals = std::make_unique<KeyedRows>(rows);
    m_moreProposals = new ui::MoreLine(QStringLiteral("moreProposals"), QStringLiteral("proposal"),
                                       QStringLiteral("proposals"), box);
    rows->addWidget(m_moreProposals);
    column->addWidget(box);
}

void LearningScreen::addPublished(QVBoxLayout* column) {
    QWidget* content = column->parentWidget();
    column->addWidget(textLabel(QStringLiteral("publishedHeading"), QStringLiteral("Published"), 16,
                                QFont::DemiBold, Ink::text, content));
    auto* box = new QWidget(content);
    QVBoxLayout* rows = listColumn(box);
    m_skills = std::make_unique<KeyedRows>(rows);
    m_moreSkills = new ui::MoreLine(QStringLiteral("moreSkills"), QStringLiteral("skill"),
                                    QStringLiteral("skills"), box);
    rows->addWidget(m_moreSkills);
    column->addWidget(box);
}

void LearningScreen::addInsights(QVBoxLayout* column) {
    QWidget* content = column->parentWidget();
    m_insightsBox = new QWidget(content);
    QVBoxLayout* lines = listColumn(m_insightsBox);
    // The gap above the heading is that above the page's other headings.
    lines->setContentsMargins(0, 8, 0, 0);
    m_insights = std::make_unique<KeyedRows>(lines);
    m_moreInsights = new ui::MoreLine(QStringLiteral("moreInsights"), QStringLiteral("line"),
                                      QStringLiteral("lines"), m_insightsBox);
    lines->addWidget(m_moreInsights);
    // showInsights() shows the box once a record brings insights; until then neither heading nor
    // gap takes room.
    m_insightsBox->hide();
    column->addWidget(m_insightsBox);
}

void LearningScreen::showLastPass(const LearningRecord& record) {
    // A list of at most one row, whose key is its whole text. A new time or result is therefore a
    // new label, and a record without lastRunAt gives no key and so no line. The time is turned
    // into the user's own zone.
    QStringList keys;
    if (record.lastRunAt)
        keys << QStringLiteral("Last pass ") + ui::dateTimeText(record.lastRunAt->toLocalTime()) +
                    QStringLiteral(" \u00b7 ") + record.lastResult;
    m_lastPass->sync(keys, [this](const QString& text) {
        return textLabel(QStringLiteral("lastPass"), text, 12, QFont::Normal, Ink::muted, m_scroll->widget());
    });
}

void LearningScreen::showProposals(const LearningRecord& record) {
    // Cards for the first few dozen; the rest are counted.
    QStringList keys;
    // The builder below is handed only a key, so this leads from the key back to the proposal it
    // stands for.
    QHash<QString, qsizetype> positions;
    for (qsizetype i = 0; i < qMin(record.proposals.size(), ui::shownEntries); ++i) {
        keys << proposalKey(record.proposals.at(i));
        positions.insert(keys.last(), i);
    }
    // The placeholder is a row like the others, so it comes and goes through the same sync() as
    // the cards.
    if (keys.isEmpty()) keys << emptyKey;
    m_proposals->sync(keys, [&](const QString& key) -> QWidget* {
        // Built without a parent, like the cards; the rows get one when they are put into the
        // layout.
        if (key == emptyKey)
            return textLabel(QStringLiteral("proposalsEmpty"),
                             QStringLiteral("None waiting. Proposals appear after a few conversations of the "
                                            "same kind."),
                             13, QFont::Normal, Ink::muted, nullptr);
        return proposalCard(record.proposals.at(positions.value(key)));
    });
    // Zero or negative while each proposal has a card, so setMore() has to take that as nothing
    // left to count.
    m_moreProposals->setMore(record.proposals.size() - ui::shownEntries);
}

QWidget* LearningScreen::proposalCard(const LearningProposal& proposal) {
    auto* card = new CardFrame(nullptr, 12, 16);
    card->setObjectName(QStringLiteral("proposalCard"));
    // The accessible name keeps the heading as it is, while the visible title goes through
    // ui::rowText() first.
    card->setAccessibleName(proposal.heading());
    card->content()->setSpacing(6);
    card->content()->addWidget(textLabel(QStringLiteral("proposalTitle"), ui::rowText(proposal.heading(), 2),
                                         15, QFont::DemiBold, Ink::text, card));
    if (!proposal.when.isEmpty())
        card->content()->addWidget(textLabel(QStringLiteral("proposalWhen"),
                                             QStringLiteral("When: ") + ui::rowText(proposal.when, 2), 12,
                                             QFont::Normal, Ink::muted, card));
    // At most eight lines, wrapped lines counted; a cut ends in an ellipsis. The text's own
    // line breaks stay breaks.
    auto* instructions = new ElidedLabel(ui::rowText(proposal.instructions, 8)
                                             .remove(QLatin1Char('\r'))
                                             .replace(QLatin1Char('\n'), QChar(QChar::LineSeparator)),
                                         8, ui::textFont(13), inkColor(Ink::secondary), card);
    instructions->setObjectName(QStringLiteral("proposalInstructions"));
    // The constructor above already set this colour; the property is what lets paintInks() find
    // the label after a theme change.
    instructions->setProperty(inkProperty, int(Ink::secondary));
    card->content()->addWidget(instructions);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // A button takes a single "&" as the mark of a shortcut key, so the doubled one is needed to
    // show one.
    QPushButton* review =
        filledButton(QStringLiteral("publishButton"), QStringLiteral("Review && publish"), card);
    QPushButton* dismissButton =
        textButton(QStringLiteral("dismissButton"), QStringLiteral("Dismiss"), Ink::secondary, card);
    row->addWidget(review);
    row->addWidget(dismissButton);
    row->addStretch(1);
    row->addWidget(textLabel(QStringLiteral("proposalEvidence"),
                             QStringLiteral("from ") + QString::number(proposal.evidence) +
                                 QStringLiteral(" conversation(s)"),
                             12, QFont::Normal, Ink::muted, card));
    card->content()->addLayout(row);
    // Both handlers keep a copy of the proposal, because a reload may have replaced the record by
    // the time of the click. The dialog starts from the full instructions, not from the shortened
    // text on the card.
    connect(review, &QPushButton::clicked, this,
            [this, proposal] { publish(proposal, proposal.instructions); });
    connect(dismissButton, &QPushButton::clicked, this, [this, proposal] { dismiss(proposal); });
    return card;
}

void LearningScreen::showPublished(const LearningRecord& record) {
    // A row is keyed by its skill's name; a name given again gets its count after it.
    QStringList keys;
    QHash<QString, int> seen;
    for (const QString& name : record.published.mid(0, ui::shownEntries)) {
        // seen[name] starts at 0 and is raised after it is read, so the names a, b, a give the
        // keys "a", "b" and "a", line break, "1". Each key is then different, as rows are told
        // apart by nothing else.
        const int before = seen[name]++;
        keys << (before ? name + QLatin1Char('\n') + QString::number(before) : name);
    }
    m_moreSkills->setMore(record.published.size() - ui::shownEntries);
    if (keys.isEmpty()) keys << emptyKey;
    m_skills->sync(keys, [&](const QString& key) -> QWidget* {
        if (key == emptyKey)
            return textLabel(QStringLiteral("publishedEmpty"), QStringLiteral("No learned skills yet."), 13,
                             QFont::Normal, Ink::muted, nullptr);
        // Takes the part before the first line break, which cuts the count off again: the second
        // "a" gets a row whose buttons act on "a".
        return skillRow(key.section(QLatin1Char('\n'), 0, 0));
    });
}

QWidget* LearningScreen::skillRow(const QString& name) {
    auto* rowWidget = new QWidget;
    rowWidget->setObjectName(QStringLiteral("skillRow"));
    rowWidget->setAccessibleName(name);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(10);
    auto* icon = new ui::PlainLabel(rowWidget);
    icon->setProperty(iconProperty, QStringLiteral("school"));
    // paintIcon() reads the icon's name from the property, so the property has to be set before.
    paintIcon(icon);
    row->addWidget(icon);
    auto* label = new ui::PlainLabel(ui::rowText(name), rowWidget);
    label->setObjectName(QStringLiteral("skillName"));
    label->setTextFormat(Qt::PlainText);
    label->setFont(ui::monoFont(13));
    // With its width hint ignored and all the stretch, the label takes just the room that is left,
    // so a long name neither widens the page nor pushes the buttons out.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setProperty(inkProperty, int(Ink::text));
    ui::setTextColor(label, inkColor(Ink::text));
    row->addWidget(label, 1);
    QPushButton* viewButton =
        textButton(QStringLiteral("viewSkill"), QStringLiteral("View / edit"), Ink::accent, rowWidget);
    QPushButton* removeButton =
        textButton(QStringLiteral("removeSkill"), QStringLiteral("Remove"), Ink::danger, rowWidget);
    row->addWidget(viewButton);
    row->addWidget(removeButton);
    // The handlers carry the name itself, not the label's text, which has been through
    // ui::rowText().
    connect(viewButton, &QPushButton::clicked, this, [this, name] { view(name); });
    connect(removeButton, &QPushButton::clicked, this, [this, name] { remove(name); });
    return rowWidget;
}

void LearningScreen::showInsights(const LearningRecord& record) {
    QStringList keys;
    // Counts the texts beyond the limit across all records. Were the limit 50, then 53 texts in
    // three records would give 50 rows and a count of 3, which is why the loops run on after the
    // limit is reached.
    qsizetype more = 0;
    for (const QStringList& texts : record.insights)
        for (const QString& text : texts) {
            if (keys.size() == ui::shownEntries) {
                ++more;
                continue;
            }
            // The number in front keeps two equal texts apart, and the text behind it makes a
            // changed line a new row. A third text "x" gets "2", a line break and "x". Keys are
            // numbered before the heading is put in front, so the first line is always 0.
            keys << QString::number(keys.size()) + QLatin1Char('\n') + ui::rowText(text, insightLines);
        }
    m_moreInsights->setMore(more);
    // The heading stands above the lines while there are insight records.
    if (!record.insights.isEmpty()) keys.prepend(emptyKey);
    m_insights->sync(keys, [this](const QString& key) {
        if (key == emptyKey)
            return textLabel(QStringLiteral("insightsHeading"), QStringLiteral("What it noticed"), 16,
                             QFont::DemiBold, Ink::text, m_insightsBox);
        // section() with a start and no end returns everything after the first line break, so
        // breaks within the insight itself are kept.
        return textLabel(QStringLiteral("insightLine"),
                         QStringLiteral("\u2022 ") + key.section(QLatin1Char('\n'), 1), 13, QFont::Normal,
                         Ink::secondary, m_insightsBox);
    });
    // Follows the same condition as the heading, so that the box and its heading appear and vanish
    // together.
    m_insightsBox->setVisible(!record.insights.isEmpty());
}

void LearningScreen::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    // The button stands among the page's actions, outside the scrolled content, so paintInks()
    // does not reach it and it is styled here. It also has a colour for its disabled state, which
    // the text buttons do not.
    m_learn->setIcon(ui::icon(QStringLiteral("auto_awesome"), t.accent, 18));
    m_learn->setStyleSheet(
        QStringLiteral("QPushButton { border: none; padding: 4px 10px; color: %1; font-weight: 500; }"
                       "QPushButton:disabled { color: %2; }")
            .arg(t.accent.name(), t.textMuted.name()));
    m_learn->setText(m_running ? QStringLiteral("Learning\u2026") : QStringLiteral("Learn now"));
    if (QWidget* content = m_scroll->widget()) paintInks(content);
}

void LearningScreen::run() {
    // The button is disabled during a run as well; this check holds whatever way the call comes.
    if (m_running) return;
    m_running = true;
    present();
    learning::run(m_state, this, [this](ApiResult<LearningPass> result) {
        if (!result.ok()) {
            ui::pageNotice(this, result.error().text());
            // Nothing was learned, so no reload follows and the button is freed at once. The flag
            // has to fall before present(), which reads it.
            m_running = false;
            return present();
        }
        ui::pageNotice(this, result.value().notice());
        // The flag stays up during the reload, so no second pass can start before the page has the
        // results of the first. The loader's changed signal may already have drawn the new record;
        // the present() here then only resets the button.
        load([this] {
            m_running = false;
            present();
        });
    });
}

// Opens the dialog with `text`, which is the proposal's own instructions at first. When publishing
// fails it calls itself with what was typed, so the round repeats until the call succeeds or the
// dialog is cancelled. The callbacks hold copies of the proposal, as they run after this method
// has returned.
void LearningScreen::publish(const LearningProposal& proposal, const QString& text) {
    EditDialog d =
        editDialog(this, {.name = QStringLiteral("publishDialog"),
                          .title = QStringLiteral("Publish \"") + proposal.heading() + QLatin1Char('"'),
                          .line = QStringLiteral("When: ") + proposal.when,
                          .fieldLabel = QStringLiteral("Instructions the agent will follow"),
                          .text = text,
                          .maxLines = 14,
                          .confirmText = QStringLiteral("Publish")});
    QPlainTextEdit* field = d.field;
    ui::openDialog(d.dialog, [this, proposal, field](int result) {
        if (result != QDialog::Accepted) return;
        // The field belongs to the dialog, so its text is taken now; the call below can outlast
        // both.
        const QString typed = field->toPlainText();
        learning::publish(m_state, proposal.id, typed, this,
                          [this, proposal, typed](learning::Failure failure) {
                              if (failure) {
                                  // What was typed stays: the dialog comes back with it.
                                  ui::pageNotice(this, failure->text());
                                  return publish(proposal, typed);
                              }
                              // Nothing is moved between the lists by hand: the new record decides
                              // what is proposed and what is published.
                              load();
                          });
    });
}

// The card is not taken away here. It goes when the reloaded record no longer has its key, so
// after a failure it simply stays.
void LearningScreen::dismiss(const LearningProposal& proposal) {
    learning::dismiss(m_state, proposal.id, this, [this](learning::Failure failure) {
        if (failure) return ui::pageNotice(this, failure->text());
        load();
    });
}

// The record holds only the names of published skills, so the text is fetched at each click. If
// that fails there is a notice and no dialog, so an empty field cannot be saved over the skill by
// mistake.
void LearningScreen::view(const QString& name) {
    learning::readSkill(m_state, name, this, [this, name](ApiResult<QString> content) {
        if (!content.ok()) return ui::pageNotice(this, content.error().text());
        edit(name, content.value());
    });
}

// Works like publish(): a failed save opens the dialog again with the typed text, so no work is
// lost.
void LearningScreen::edit(const QString& name, const QString& text) {
    EditDialog d = editDialog(this, {.name = QStringLiteral("skillDialog"),
                                     .title = name,
                                     .text = text,
                                     .maxLines = 18,
                                     .cancelText = QStringLiteral("Close"),
                                     .confirmText = QStringLiteral("Save")});
    QPlainTextEdit* field = d.field;
    ui::openDialog(d.dialog, [this, name, field](int result) {
        if (result != QDialog::Accepted) return;
        const QString typed = field->toPlainText();
        learning::saveSkill(m_state, name, typed, this, [this, name, typed](learning::Failure failure) {
            // No reload after a save, because the list shows names only and the name has not
            // changed.
            if (!failure) return;
            ui::pageNotice(this, failure->text());
            edit(name, typed);
        });
    });
}

// As with dismiss(), the row stays until a reloaded record comes without the name.
void LearningScreen::remove(const QString& name) {
    learning::removeSkill(m_state, name, this, [this](learning::Failure failure) {
        if (failure) return ui::pageNotice(this, failure->text());
        load();
    });
}
