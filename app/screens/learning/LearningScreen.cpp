#include "LearningScreen.h"

#include "state/AppState.h"
#include "state/LearningCalls.h"
#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/CardFrame.h"
#include "ui/Dialogs.h"
#include "ui/ElidedLabel.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/Notices.h"
#include "ui/PlainLabel.h"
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

QLabel* textLabel(const QString& name, const QString& text, qreal px, QFont::Weight weight,
                  const QColor& color, QWidget* parent) {
    auto* label = new ui::PlainLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(ui::textFont(px, weight));
    ui::setTextColor(label, color);
    return label;
}

QPushButton* textButton(const QString& name, const QString& text, const QColor& ink, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 4px 10px; color: %1;"
                                         " font-weight: 500; }")
                              .arg(ink.name()));
    return button;
}

QPushButton* filledButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    const KeltoTokens& t = KeltoThemeX::tokens();
    ui::fillButton(button, t.accent, t.bg);
    return button;
}

// A dialog 640 wide: the title, an optional small line, an optional field label, then a
// monospace field at most `maxLines` tall holding `text`, and two buttons at its foot.
struct EditDialog {
    QDialog* dialog;
    QPlainTextEdit* field;
    QPushButton* confirm;
};

EditDialog editDialog(QWidget* parent, const QString& name, const QString& title,
                      const std::optional<QString>& line, const QString& fieldLabel, const QString& text,
                      int maxLines, const QString& cancelText, const QString& confirmText) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    dialog->setFixedWidth(640);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(textLabel(QStringLiteral("dialogTitle"), title, 18, QFont::DemiBold, t.text, dialog));
    if (line)
        layout->addWidget(
            textLabel(QStringLiteral("dialogLine"), *line, 12.5, QFont::Normal, t.textMuted, dialog));
    if (!fieldLabel.isEmpty())
        layout->addWidget(textLabel(QStringLiteral("fieldLabel"), fieldLabel, 12.5, QFont::Medium,
                                    t.textSecondary, dialog));
    auto* field = new QPlainTextEdit(dialog);
    field->setObjectName(QStringLiteral("dialogField"));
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
    const int wrapped =
        metrics.boundingRect(QRect(0, 0, textWidth, 1 << 20), Qt::TextWordWrap, text).height() / lineHeight;
    const int lines = qBound(3, wrapped, maxLines);
    field->setFixedHeight(lineHeight * lines + 2 * int(field->document()->documentMargin()) + chrome);
    layout->addWidget(field);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch();
    auto* cancel = new QPushButton(cancelText, dialog);
    cancel->setObjectName(QStringLiteral("dialogCancel"));
    cancel->setCursor(Qt::PointingHandCursor);
    ui::cancelButton(cancel);
    QPushButton* confirm = filledButton(QStringLiteral("dialogConfirm"), confirmText, dialog);
    row->addWidget(cancel);
    row->addWidget(confirm);
    layout->addLayout(row);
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
    , m_pages(new QStackedWidget(this))
    , m_scroll(new QScrollArea(m_pages)) {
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
    m_pages->addWidget(ringHolder);
    m_scroll->setObjectName(QStringLiteral("learningScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pages->addWidget(m_scroll);
    body()->addWidget(m_pages, 1);

    ui::followTheme(this, &LearningScreen::restyle);
    restyle();
    connect(m_loader, &LoaderBase::changed, this, [this] {
        if (m_loader->status().ready()) present();
    });
    load();
}

void LearningScreen::load(std::function<void()> then) {
    m_loader->reloadThen(std::move(then));
}

void LearningScreen::present() {
    m_learn->setText(m_running ? QStringLiteral("Learning\u2026") : QStringLiteral("Learn now"));
    m_learn->setEnabled(!m_running);
    if (!record()) {
        m_pages->setCurrentIndex(0);
        return;
    }
    if (m_shown != record()) {
        // The page is short and reloads as a whole; the scroll position stays.
        const int scrolled = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
        m_shown = record();
        delete m_scroll->takeWidget();
        m_scroll->setWidget(buildContent(*record()));
        m_scroll->verticalScrollBar()->setValue(scrolled);
    }
    m_pages->setCurrentIndex(1);
}

QWidget* LearningScreen::buildContent(const LearningRecord& record) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("learningContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(10);
    QLabel* intro =
        textLabel(QStringLiteral("learningIntro"), QString(), 14, QFont::Normal, t.textSecondary, content);
    // Our own fixed text, so rich text only for its line spacing.
    intro->setTextFormat(Qt::RichText);
    intro->setText(QStringLiteral("<p style=\"line-height:150%\">") + introText.toHtmlEscaped() +
                   QStringLiteral("</p>"));
    column->addWidget(intro);
    if (record.lastRunAt) {
        column->addWidget(textLabel(QStringLiteral("lastPass"),
                                    QStringLiteral("Last pass ") +
                                        ui::dateTimeText(record.lastRunAt->toLocalTime()) +
                                        QStringLiteral(" \u00b7 ") + record.lastResult,
                                    12, QFont::Normal, t.textMuted, content));
    }
    column->addSpacing(8);
    column->addWidget(textLabel(QStringLiteral("proposalsHeading"), QStringLiteral("Proposals"), 16,
                                QFont::DemiBold, t.text, content));
    if (record.proposals.isEmpty())
        column->addWidget(
            textLabel(QStringLiteral("proposalsEmpty"),
                      QStringLiteral("None waiting. Proposals appear after a few conversations of the "
                                     "same kind."),
                      13, QFont::Normal, t.textMuted, content));
    for (const LearningProposal& proposal : record.proposals) {
        auto* card = new CardFrame(content, 12, 16);
        card->setObjectName(QStringLiteral("proposalCard"));
        card->setAccessibleName(proposal.heading());
        card->content()->setSpacing(6);
        card->content()->addWidget(textLabel(QStringLiteral("proposalTitle"), proposal.heading(), 15,
                                             QFont::DemiBold, t.text, card));
        if (!proposal.when.isEmpty())
            card->content()->addWidget(textLabel(QStringLiteral("proposalWhen"),
                                                 QStringLiteral("When: ") + proposal.when, 12, QFont::Normal,
                                                 t.textMuted, card));
        // At most eight lines, wrapped lines counted; a cut ends in an ellipsis. The text's own
        // line breaks stay breaks.
        auto* instructions = new ElidedLabel(QString(proposal.instructions)
                                                 .remove(QLatin1Char('\r'))
                                                 .replace(QLatin1Char('\n'), QChar(QChar::LineSeparator)),
                                             8, ui::textFont(13), t.textSecondary, card);
        instructions->setObjectName(QStringLiteral("proposalInstructions"));
        card->content()->addWidget(instructions);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        QPushButton* review =
            filledButton(QStringLiteral("publishButton"), QStringLiteral("Review && publish"), card);
        QPushButton* dismissButton =
            textButton(QStringLiteral("dismissButton"), QStringLiteral("Dismiss"), t.textSecondary, card);
        row->addWidget(review);
        row->addWidget(dismissButton);
        row->addStretch(1);
        row->addWidget(textLabel(QStringLiteral("proposalEvidence"),
                                 QStringLiteral("from ") + QString::number(proposal.evidence) +
                                     QStringLiteral(" conversation(s)"),
                                 12, QFont::Normal, t.textMuted, card));
        card->content()->addLayout(row);
        connect(review, &QPushButton::clicked, this,
                [this, proposal] { publish(proposal, proposal.instructions); });
        connect(dismissButton, &QPushButton::clicked, this, [this, proposal] { dismiss(proposal); });
        column->addWidget(card);
    }
    column->addSpacing(8);
    column->addWidget(textLabel(QStringLiteral("publishedHeading"), QStringLiteral("Published"), 16,
                                QFont::DemiBold, t.text, content));
    if (record.published.isEmpty())
        column->addWidget(textLabel(QStringLiteral("publishedEmpty"),
                                    QStringLiteral("No learned skills yet."), 13, QFont::Normal, t.textMuted,
                                    content));
    for (const QString& name : record.published) {
        auto* rowWidget = new QWidget(content);
        rowWidget->setObjectName(QStringLiteral("skillRow"));
        rowWidget->setAccessibleName(name);
        auto* row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 2, 0, 2);
        row->setSpacing(10);
        auto* icon = new ui::PlainLabel(rowWidget);
        icon->setPixmap(ui::iconPixmap(QStringLiteral("school"), t.accent, 20, devicePixelRatioF()));
        row->addWidget(icon);
        auto* label = new ui::PlainLabel(name, rowWidget);
        label->setObjectName(QStringLiteral("skillName"));
        label->setTextFormat(Qt::PlainText);
        label->setFont(ui::monoFont(13));
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        ui::setTextColor(label, t.text);
        row->addWidget(label, 1);
        QPushButton* viewButton =
            textButton(QStringLiteral("viewSkill"), QStringLiteral("View / edit"), t.accent, rowWidget);
        QPushButton* removeButton =
            textButton(QStringLiteral("removeSkill"), QStringLiteral("Remove"), t.danger, rowWidget);
        row->addWidget(viewButton);
        row->addWidget(removeButton);
        connect(viewButton, &QPushButton::clicked, this, [this, name] { view(name); });
        connect(removeButton, &QPushButton::clicked, this, [this, name] { remove(name); });
        column->addWidget(rowWidget);
    }
    if (!record.insights.isEmpty()) {
        column->addSpacing(8);
        column->addWidget(textLabel(QStringLiteral("insightsHeading"), QStringLiteral("What it noticed"), 16,
                                    QFont::DemiBold, t.text, content));
        for (const QStringList& texts : record.insights)
            for (const QString& text : texts)
                column->addWidget(textLabel(QStringLiteral("insightLine"), QStringLiteral("\u2022 ") + text,
                                            13, QFont::Normal, t.textSecondary, content));
    }
    column->addStretch(1);
    return content;
}

void LearningScreen::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    m_learn->setIcon(ui::icon(QStringLiteral("auto_awesome"), t.accent, 18));
    m_learn->setStyleSheet(
        QStringLiteral("QPushButton { border: none; padding: 4px 10px; color: %1; font-weight: 500; }"
                       "QPushButton:disabled { color: %2; }")
            .arg(t.accent.name(), t.textMuted.name()));
    // The content paints its colours when built: build it again in the new colours.
    if (m_shown) {
        m_shown.reset();
        present();
    } else {
        m_learn->setText(m_running ? QStringLiteral("Learning\u2026") : QStringLiteral("Learn now"));
    }
}

void LearningScreen::run() {
    if (m_running) return;
    m_running = true;
    present();
    learning::run(m_state, this, [this](ApiResult<LearningPass> result) {
        if (!result.ok()) {
            ui::pageNotice(this, result.error().text());
            m_running = false;
            return present();
        }
        ui::pageNotice(this, result.value().notice());
        load([this] {
            m_running = false;
            present();
        });
    });
}

void LearningScreen::publish(const LearningProposal& proposal, const QString& text) {
    EditDialog d = editDialog(this, QStringLiteral("publishDialog"),
                              QStringLiteral("Publish \"") + proposal.heading() + QLatin1Char('"'),
                              QStringLiteral("When: ") + proposal.when,
                              QStringLiteral("Instructions the agent will follow"), text, 14,
                              QStringLiteral("Cancel"), QStringLiteral("Publish"));
    QPlainTextEdit* field = d.field;
    ui::openDialog(d.dialog, [this, proposal, field](int result) {
        if (result != QDialog::Accepted) return;
        const QString typed = field->toPlainText();
        learning::publish(m_state, proposal.id, typed, this,
                          [this, proposal, typed](learning::Failure failure) {
                              if (failure) {
                                  // What was typed stays: the dialog comes back with it.
                                  ui::pageNotice(this, failure->text());
                                  return publish(proposal, typed);
                              }
                              load();
                          });
    });
}

void LearningScreen::dismiss(const LearningProposal& proposal) {
    learning::dismiss(m_state, proposal.id, this, [this](learning::Failure failure) {
        if (failure) return ui::pageNotice(this, failure->text());
        load();
    });
}

void LearningScreen::view(const QString& name) {
    learning::readSkill(m_state, name, this, [this, name](ApiResult<QString> content) {
        if (!content.ok()) return ui::pageNotice(this, content.error().text());
        edit(name, content.value());
    });
}

void LearningScreen::edit(const QString& name, const QString& text) {
    EditDialog d = editDialog(this, QStringLiteral("skillDialog"), name, std::nullopt, QString(), text, 18,
                              QStringLiteral("Close"), QStringLiteral("Save"));
    QPlainTextEdit* field = d.field;
    ui::openDialog(d.dialog, [this, name, field](int result) {
        if (result != QDialog::Accepted) return;
        const QString typed = field->toPlainText();
        learning::saveSkill(m_state, name, typed, this, [this, name, typed](learning::Failure failure) {
            if (!failure) return;
            ui::pageNotice(this, failure->text());
            edit(name, typed);
        });
    });
}

void LearningScreen::remove(const QString& name) {
    learning::removeSkill(m_state, name, this, [this](learning::Failure failure) {
        if (failure) return ui::pageNotice(this, failure->text());
        load();
    });
}
