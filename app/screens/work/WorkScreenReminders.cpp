// The reminder rows' controls of the work screen: chase level, done, snooze and cancel.
#include "WorkLoader.h"
#include "WorkRows.h"
#include "WorkScreen.h"
#include "base/Clock.h"
#include "state/AppState.h"
#include "state/WorkCalls.h"

#include <QMenu>
#include <QPointer>

namespace {

// The state's reminder calls report their own failures; the screen reloads either way.
std::function<void(std::optional<Json>)> thenReload(WorkLoader* loader) {
    // The answer may arrive after the loader is gone, so a guarded pointer is kept and the reload
    // is then skipped. The returned value is ignored.
    return [guard = QPointer<WorkLoader>(loader)](std::optional<Json>) {
        if (guard) guard->reload();
    };
}

QMenu* menuOf(QWidget* parent, const char* name, const QString& title) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QLatin1String(name));
    menu->setTitle(title);
    menu->setAccessibleName(title);
    // The menu deletes itself once closed, so each opening builds a new one and no pointer to it
    // may be kept.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return menu;
}

} // namespace

// Chase and snooze first open a menu, while done and cancel act at once. Cancel reloads through
// reloadIf, which gets the outcome; an unknown control does nothing.
void WorkScreen::onReminderControl(const QString& id, const QString& control, const QPoint& anchor) {
    if (control == QLatin1String("chase")) return chaseMenu(id, anchor);
    if (control == QLatin1String("snooze")) return snoozeMenu(id, anchor);
    if (control == QLatin1String("done")) return work::ackReminder(m_state, id, thenReload(m_loader));
    if (control == QLatin1String("cancel"))
        work::cancelReminder(m_state, id, m_loader, [this](bool took) { reloadIf(took); });
}

void WorkScreen::chaseMenu(const QString& id, const QPoint& anchor) {
    QMenu* menu = menuOf(this, "chaseMenu", QStringLiteral("Chase"));
    const std::pair<const char*, const char*> levels[] = {
        {"Gentle", "gentle"}, {"Normal", "normal"}, {"Hard", "hard"}};
    for (const auto& [label, level] : levels) {
        connect(menu->addAction(QLatin1String(label)), &QAction::triggered, this,
                [this, id, level = QLatin1String(level)] {
                    work::setReminderChase(m_state, id, level, thenReload(m_loader));
                });
    }
    // popup() returns at once, so the choice comes after this method has ended. That is why the
    // actions hold the id and level by value.
    menu->popup(anchor);
}

void WorkScreen::snoozeMenu(const QString& id, const QPoint& anchor) {
    QMenu* menu = menuOf(this, "snoozeMenu", QStringLiteral("Snooze"));
    // The -1 is a marker, not a length: choosing "30 min" sends 30, but -1 fails the minutes >= 0
    // test and is replaced by a computed count.
    const std::pair<const char*, int> entries[] = {
        {"10 min", 10}, {"30 min", 30}, {"1 h", 60}, {"Tomorrow 9:00", -1}};
    for (const auto& [label, minutes] : entries) {
        connect(menu->addAction(QLatin1String(label)), &QAction::triggered, this,
                [this, id, minutes = minutes] {
                    // The morning is worked out when chosen, not when the menu opened.
                    const int sent = minutes >= 0 ? minutes : work::minutesUntilTomorrowNine(Clock::now());
                    work::snoozeReminder(m_state, id, sent, thenReload(m_loader));
                });
    }
    menu->popup(anchor);
}
