/*
 * Draws one work item as a framed card with an icon and up to three lines of text. The kind string
 * in item.type steers it: label, detail and iconFor each choose by it and have their own fallback,
 * so a new kind has to be added to all three. The item is read only in the constructor and not
 * kept, so a changed item needs a new card.
 */
#include "ScheduledCard.h"

#include "CardParts.h"
#include "theme/KeltoThemeX.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QString label(const QString& kind) {
    if (kind == QLatin1String("task")) return QStringLiteral("Task");
    if (kind == QLatin1String("goal")) return QStringLiteral("Goal");
    if (kind == QLatin1String("watch")) return QStringLiteral("Watch");
    if (kind == QLatin1String("reminder")) return QStringLiteral("Reminder");
    // An unknown kind is shown as it came, next to the general icon from iconFor.
    return kind;
}

// The third line of a kind; empty when the item has nothing for it.
QString detail(const WorkItem& item) {
    const QString& kind = item.type;
    if (kind == QLatin1String("reminder")) return item.at;
    // A condition "rain" reads "when rain", and below a cadence "weekly" reads "weekly check-ins".
    // Without the optional value the line is empty and the constructor adds no label.
    if (kind == QLatin1String("watch"))
        return item.condition ? QStringLiteral("when ") + *item.condition : QString();
    if (kind == QLatin1String("goal"))
        return item.cadence ? *item.cadence + QStringLiteral(" check-ins") : QString();
    return item.status;
}

} // namespace

ScheduledCard::ScheduledCard(const WorkItem& item, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("scheduledCard"));
    const QString& kind = item.type;

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    QLabel* icon = cards::iconLabel(iconFor(kind), ui::ink(&KeltoTokens::accent), 18, this);
    icon->setObjectName(QStringLiteral("scheduledIcon"));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    // Trimming removes the space left over when the action or the label is empty, so a task with
    // no action reads "Task".
    const QString heading = (label(kind) + u' ' + item.action).trimmed();
    QLabel* first = cards::textLabel(heading, 12, QFont::Normal, ui::ink(&KeltoTokens::textMuted), this);
    first->setObjectName(QStringLiteral("scheduledHeading"));
    column->addWidget(first);
    QLabel* second = cards::textLabel(item.title, 14, QFont::Medium, ui::ink(&KeltoTokens::text), this);
    second->setObjectName(QStringLiteral("scheduledTitle"));
    column->addWidget(second);
    if (const QString text = detail(item); !text.isEmpty()) {
        QLabel* third =
            cards::textLabel(text, 12.5, QFont::Normal, ui::ink(&KeltoTokens::textSecondary), this);
        third->setObjectName(QStringLiteral("scheduledDetail"));
        column->addWidget(third);
    }
    row->addLayout(column, 1);
}

QString ScheduledCard::iconFor(const QString& kind) {
    if (kind == QLatin1String("task")) return QStringLiteral("task_alt");
    if (kind == QLatin1String("goal")) return QStringLiteral("flag_outlined");
    if (kind == QLatin1String("watch")) return QStringLiteral("visibility_outlined");
    if (kind == QLatin1String("reminder")) return QStringLiteral("alarm");
    return QStringLiteral("event_note");
}

void ScheduledCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(KeltoThemeX::tokens().border, 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the 1-pixel pen on the outermost pixels; without it half of the
    // stroke would fall outside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
