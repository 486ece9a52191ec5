/*
 * Turns work items into the texts and list rows that the work screen's tabs share. Row keys fall
 * back on the position when an item has no id, while ref keeps the bare id, so that a row can be
 * listed without being addressable. reminder() builds on both and adds the controls whose names
 * the screen later receives back.
 */
#include "WorkRows.h"

#include "ui/Texts.h"

namespace work {

QString fmt(const std::optional<QDateTime>& time) {
    return time ? ui::dateTimeText(*time) : QString();
}

// At 22:30 the result is 630; at 00:30 the next calendar day's 9:00 is still meant, which gives
// 1950.
int minutesUntilTomorrowNine(const QDateTime& now) {
    QDateTime nine = now;
    nine.setDate(now.date().addDays(1));
    nine.setTime(QTime(9, 0));
    return int(now.msecsTo(nine) / 60000);
}

QString rowKey(const QString& id, int position) {
    // An item without an id at position 3 gets "~3".
    return id.isEmpty() ? QStringLiteral("~%1").arg(position) : id;
}

namespace {

constexpr int chasePillWidth = 80;

ui::Ink chaseInk(const QString& chase) {
    if (chase == QLatin1String("gentle")) return ui::Ink::success;
    if (chase == QLatin1String("normal")) return ui::Ink::accent;
    if (chase == QLatin1String("hard")) return ui::Ink::danger;
    // An unknown level gets a neutral colour to go with its text as sent.
    return ui::Ink::muted;
}

} // namespace

ui::ListRow reminder(const Reminder& item, int position) {
    ui::ListRow row;
    row.key = rowKey(item.id, position);
    row.ref = item.id;
    row.title = item.text;
    QString subtitle;
    // The parts are the time, the status line and the deadline; the time brings its own separator,
    // so a reminder without one starts straight with its status.
    if (item.at) subtitle = fmt(item.at) + QStringLiteral(" \u00b7 ");
    subtitle += item.statusLine([](const QDateTime& time) { return fmt(time); });
    // The deadline matters only while the reminder is active.
    if (item.deadlineAt && item.active()) subtitle += QStringLiteral(" \u00b7 until ") + fmt(item.deadlineAt);
    row.subtitle = subtitle;
    if (item.id.isEmpty()) return row;
    using Kind = ui::RowControl::Kind;
    // One width for every level's pill, so that they stand in one column; a level the client does
    // not know is shown as sent.
    row.controls.append({QStringLiteral("chase"),
                         Kind::pill,
                         item.chaseLabel(),
                         chaseInk(item.chase),
                         {},
                         QStringLiteral("Chase"),
                         false,
                         chasePillWidth});
    // A finished reminder keeps the room of "Done" and "Snooze", so its pill stays in the column of
    // the others.
    const bool active = item.active();
    // An inactive reminder gets an empty control name and a true last field, here and for "Snooze"
    // below, so the place is kept without a usable control.
    row.controls.append({active ? QStringLiteral("done") : QString(),
                         Kind::textButton,
                         QStringLiteral("Done"),
                         ui::Ink::accent,
                         {},
                         {},
                         !active});
    row.controls.append({active ? QStringLiteral("snooze") : QString(),
                         Kind::menuText,
                         QStringLiteral("Snooze"),
                         ui::Ink::secondary,
                         {},
                         QStringLiteral("Snooze"),
                         !active});
    // Added whether or not the reminder is active.
    row.controls.append({QStringLiteral("cancel"), Kind::icon, QStringLiteral("Cancel"), ui::Ink::muted,
                         QStringLiteral("close"), QStringLiteral("Cancel")});
    return row;
}

} // namespace work
