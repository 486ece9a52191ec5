/*
 * Shows an assistant's plan as a painted box with a heading and one row per step, built once from
 * the list given to the constructor. The status of a step picks an icon name, and that name in
 * turn picks the tone of the icon. Long plans are cut at a fixed number of rows and end in a line
 * that counts the rest. The box is drawn by the widget itself and leaves a strip below it free as
 * the distance to what follows.
 */
#include "TodoList.h"

#include "CardParts.h"
#include "theme/KeltoThemeX.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

TodoList::TodoList(const QList<TodoItem>& todos, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("todoList"));
    auto* outer = new QVBoxLayout(this);
    // The box's margin inside, then the 10 pixels that follow it.
    outer->setContentsMargins(10, 10, 10, 10 + 10);
    outer->setSpacing(0);

    QLabel* heading =
        cards::textLabel(QStringLiteral("Plan"), 12, QFont::Bold, ui::ink(&KeltoTokens::textMuted), this);
    QFont font = heading->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    heading->setFont(font);
    heading->setObjectName(QStringLiteral("todoHeading"));
    outer->addWidget(heading);
    outer->addSpacing(4);

    // A plan of 53 steps shows the first 50 and a line for the other 3. An empty plan shows the
    // heading alone.
    const qsizetype shown = std::min(todos.size(), qsizetype(maxItems));
    for (qsizetype i = 0; i < shown; ++i) {
        const TodoItem& entry = todos[i];
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("todoRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->setSpacing(8);
        const QString icon = iconFor(entry);
        // The tone hangs on the icon's name, so this text and the one in iconFor must change
        // together, or finished steps turn muted.
        const auto tone =
            icon == QLatin1String("check_circle_outline") ? &KeltoTokens::success : &KeltoTokens::textMuted;
        QLabel* mark = cards::iconLabel(icon, ui::ink(tone), 15, row);
        mark->setObjectName(QStringLiteral("todoIcon"));
        QLabel* text =
            cards::textLabel(entry.text, 13, QFont::Normal, ui::ink(&KeltoTokens::textSecondary), row);
        text->setObjectName(QStringLiteral("todoText"));
        layout->addWidget(mark, 0, Qt::AlignTop);
        layout->addWidget(text, 1);
        outer->addWidget(row);
    }
    if (shown < todos.size()) {
        QLabel* more = cards::textLabel(cards::moreText(todos.size() - shown), 12, QFont::Normal,
                                        ui::ink(&KeltoTokens::textMuted), this);
        more->setObjectName(QStringLiteral("todoMore"));
        outer->addWidget(more);
    }
}

QString TodoList::iconFor(const TodoItem& entry) {
    // The match is exact and minds the case: "Completed" counts as an open step.
    const QString& status = entry.status;
    if (status == QLatin1String("completed")) return QStringLiteral("check_circle_outline");
    if (status == QLatin1String("in_progress")) return QStringLiteral("radio_button_checked");
    return QStringLiteral("radio_button_off");
}

void TodoList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(KeltoThemeX::tokens().surfaceAlt);
    // The unpainted 10 pixels at the bottom match the extra bottom margin in the constructor: a
    // widget 100 pixels tall gets a box of 90.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -10), 10, 10);
}
