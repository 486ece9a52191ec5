/*
 * Builds a modal dialog that lists flagged passages, all of it in the constructor: a title, a
 * scroll area with an introduction and the flags, and a closing button. flagTitle makes each
 * flag's heading, and the snippet goes below it when there is one. The scroll area gets its height
 * only after the column is filled, because the measured content decides it.
 */
#include "screens/conversation/SentinelDialog.h"

#include "theme/KeltoThemeX.h"
#include "ui/DialogButton.h"
#include "ui/Fonts.h"
#include "ui/PlainLabel.h"
#include "ui/ScrollPage.h"
#include "ui/Texts.h"
#include "ui/Themed.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Snippets are text cut out of tool output, so the plain format shows any markup in them as
// characters instead of rendering it.
QLabel* wrapped(const QString& text, QWidget* parent) {
    auto* label = new ui::PlainLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

SentinelDialog::SentinelDialog(const QList<SentinelFlag>& flags, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("sentinelDialog"));
    const QString title = QStringLiteral("Zavezive removed instructions");
    setWindowTitle(title);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 20);
    layout->setSpacing(0);
    auto* titleLabel = wrapped(title, this);
    titleLabel->setObjectName(QStringLiteral("sentinelTitle"));
    titleLabel->setFont(ui::textFont(18, QFont::DemiBold));
    ui::themedTextColor(titleLabel, ui::ink(&KeltoTokens::text));
    layout->addWidget(titleLabel);
    layout->addSpacing(12);

    const ui::ScrollPage page = ui::scrollPage(QStringLiteral("sentinelScroll"), this);
    QScrollArea* scroll = page.scroll;
    QWidget* content = page.content;
    // The wrapped labels break at this width, which is also the one the height is measured for
    // below.
    content->setFixedWidth(contentWidth);
    QVBoxLayout* column = page.column;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* intro =
        wrapped(QStringLiteral("These passages were addressed to the assistant, not to you. They were "
                               "cut out before the model read the rest, and any send, payment or "
                               "deletion in this turn asked you first."),
                content);
    intro->setObjectName(QStringLiteral("sentinelIntro"));
    intro->setFont(ui::textFont(14));
    ui::themedTextColor(intro, ui::ink(&KeltoTokens::textSecondary));
    column->addWidget(intro);
    column->addSpacing(12);
    for (qsizetype i = 0; i < flags.size(); ++i) {
        const SentinelFlag& flag = flags.at(i);
        // The introduction already has a gap below it, so spacing between entries starts with the
        // second flag.
        if (i > 0) column->addSpacing(10);
        auto* head = wrapped(flagTitle(flag), content);
        head->setObjectName(QStringLiteral("sentinelFlag"));
        head->setFont(ui::textFont(12.5, QFont::DemiBold));
        ui::themedTextColor(head, ui::ink(&KeltoTokens::text));
        column->addWidget(head);
        const QString& snippet = flag.snippet;
        // Without a snippet the entry is just its heading, and the gap below it is left out too.
        if (snippet.isEmpty()) continue;
        auto* text = wrapped(snippet, content);
        text->setObjectName(QStringLiteral("sentinelSnippet"));
        text->setFont(ui::monoFont(12));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        ui::themedTextColor(text, ui::ink(&KeltoTokens::textMuted));
        column->addSpacing(4);
        column->addWidget(text);
    }

    // As tall as the content; a long list scrolls.
    const int wanted = content->heightForWidth(contentWidth);
    // The scroll bar gets its own room beside the content, so it doesn't cover the text when it
    // appears.
    scroll->setFixedWidth(contentWidth + scroll->verticalScrollBar()->sizeHint().width());
    // Content 300 px tall gives a 300 px area; 700 px is held at 440 and scrolls.
    scroll->setFixedHeight(qMin(wanted, maxHeight));
    layout->addWidget(scroll, 1);

    auto* close = ui::dialogButton(QStringLiteral("sentinelClose"), QStringLiteral("Close"),
                                   ui::DialogRole::primary, this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addSpacing(16);
    layout->addLayout(buttons);
}

// An empty pattern falls back to a fixed phrase, and the separator is added only along with a
// tool, so a flag with neither reads just "suspicious text".
QString SentinelDialog::flagTitle(const SentinelFlag& flag) {
    QString title = flag.pattern;
    if (title.isEmpty()) title = QStringLiteral("suspicious text");
    if (!flag.tool.isEmpty()) title += QStringLiteral(" · ") + flag.tool;
    return title;
}
