/*
 * Builds a bordered card for one scheduled entry: an icon beside a heading, a title and, when
 * there is something to say, a detail line. The entry's "type" picks the icon, the label and the
 * kind of detail, and is also the key under which the item with the texts is stored. The labels
 * are made once in the constructor, with the colours of that moment, while paintEvent reads the
 * border colour from the theme at each paint.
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
    // An unknown kind is shown by its own text, so it still gets a heading; iconFor has a general
    // icon for it.
    return kind;
}

// The third line of a kind; empty when the item has nothing for it.
QString detail(const QString& kind, const Json& item) {
    if (kind == QLatin1String("reminder")) return cards::textOr(item, "at");
    if (kind == QLatin1String("watch")) {
        const auto condition = cards::optText(item, "condition");
        return condition ? QStringLiteral("when ") + *condition : QString();
    }
    if (kind == QLatin1String("goal")) {
        const auto cadence = cards::optText(item, "cadence");
        return cadence ? *cadence + QStringLiteral(" check-ins") : QString();
    }
    return cards::textOr(item, "status");
}

} // namespace

ScheduledCard::ScheduledCard(const Json& entry, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("scheduledCard"));
    const KeltoTokens& tokens = KeltoThemeX::tokens();
    const QString kind = cards::textOr(entry, "type");
    // The item under the kind's own key; anything but a map counts as empty.
    const Json* found = entry.is_object() ? json::find(entry, json::toStd(kind)) : nullptr;
    // For type "goal" and action "created", with a "goal" map holding title "Run" and cadence
    // "weekly", the card reads "Goal created", "Run" and "weekly check-ins".
    const Json item = found && found->is_object() ? *found : Json::object();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    QLabel* icon = cards::iconLabel(iconFor(kind), tokens.accent, 18, this);
    icon->setObjectName(QStringLiteral("scheduledIcon"));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    // Trimming drops the space left at one end when the label or the action is empty.
    const QString heading = (label(kind) + u' ' + cards::textOr(entry, "action")).trimmed();
    QLabel* first = cards::textLabel(heading, 12, QFont::Normal, tokens.textMuted, this);
    first->setObjectName(QStringLiteral("scheduledHeading"));
    column->addWidget(first);
    // Title comes first, then text, then target; the raw kind is the last resort, so an item
    // without texts still has a title line.
    const QString title =
        cards::optText(item, "title")
            .value_or(cards::optText(item, "text").value_or(cards::textOr(item, "target", kind)));
    QLabel* second = cards::textLabel(title, 14, QFont::Medium, tokens.text, this);
    second->setObjectName(QStringLiteral("scheduledTitle"));
    column->addWidget(second);
    if (const QString text = detail(kind, item); !text.isEmpty()) {
        QLabel* third = cards::textLabel(text, 12.5, QFont::Normal, tokens.textSecondary, this);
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
    // A stroke is centred on its path, so the half-pixel inset keeps the whole 1-pixel border
    // inside the widget instead of having its outer half cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
