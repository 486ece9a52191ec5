/*
 * Shows on a button whether a location is set and offers a menu to change it. A preferences change
 * calls refresh(), which reads a LocationPillState and, if it differs from the last one, renews
 * tooltip, mark or spinner, label and menu entries. The entries call useDevice() or turnOff(),
 * which act on the state alone; what the button shows is set in refresh().
 */
#include "LocationPill.h"

#include "state/AppState.h"
#include "ui/InertText.h"
#include "ui/NoticeHost.h"
#include "ui/ViewBinding.h"
#include "ui/WhileShown.h"

#include <QAction>

LocationPillState LocationPillState::read(const AppState& state) {
    LocationPillState out;
    out.locating = state.locating();
    const LocationPref location = state.pref(prefs::location);
    out.enabled = location.enabled;
    out.city = location.city;
    return out;
}

QString LocationPillState::tooltip() const {
    if (!enabled) return QStringLiteral("Set your current location");
    return QStringLiteral("Location: ") + city.value_or(QStringLiteral("set"));
}

// A running lookup comes before everything else, also when a city is known. "Gurugram, Haryana"
// becomes "Gurugram"; a city that is missing, or has nothing before its first comma, gives
// "Located".
QString LocationPillState::label() const {
    if (locating) return QStringLiteral("Locating…");
    if (!enabled) return QStringLiteral("Set location");
    const QString shortCity = city ? city->section(QLatin1Char(','), 0, 0).trimmed() : QString();
    return shortCity.isEmpty() ? QStringLiteral("Located") : shortCity;
}

LocationPill::LocationPill(AppState& state, QWidget* parent)
    : MenuButton(
          QStringLiteral("locationPill"), false, [](const KeltoTokens& t) { return t.textSecondary; }, parent)
    , m_state(state)
    , m_binding(new ViewBinding(this, [this] { refresh(); })) {
    m_binding->followChanges(&state, &AppState::changed, AppState::Change::preferences);
    refresh();
}

void LocationPill::refresh() {
    const LocationPillState next = LocationPillState::read(m_state);
    // m_shown has no value at first and equals no state, so the constructor's call fills the
    // button.
    if (m_shown == next) return;
    m_shown = next;
    // Qt may read a tooltip as rich text and the city is free text, hence plainTip(); the
    // accessible name takes the words as they are.
    setToolTip(ui::plainTip(next.tooltip()));
    setAccessibleName(next.tooltip());
    // setSpinner() hides the mark and setMark() hides the ring, so one call per state is enough.
    if (next.locating)
        setSpinner(14);
    else if (next.enabled)
        setMark(
            QStringLiteral("location_on"), [](const KeltoTokens& t) { return t.accent; }, 17);
    else
        setMark(
            QStringLiteral("location_on_outlined"), [](const KeltoTokens& t) { return t.textSecondary; }, 17);
    setLabel(next.label());
    clearChoices();
    // The entries depend on `enabled` alone, so they stay available during a lookup.
    if (next.enabled) {
        connect(addEntry(QStringLiteral("Update location")), &QAction::triggered, this,
                &LocationPill::useDevice);
        connect(addEntry(QStringLiteral("Turn off location")), &QAction::triggered, this,
                &LocationPill::turnOff);
    } else {
        connect(addEntry(QStringLiteral("Use my current location")), &QAction::triggered, this,
                &LocationPill::useDevice);
    }
}

void LocationPill::useDevice() {
    m_state.useCurrentLocation(ui::whileShown(this, [this](bool stored) {
        // Success posts no notice; a failure does, if a host is found.
        if (stored) return;
        if (NoticeHost* host = NoticeHost::find(this))
            host->post({QStringLiteral("Location was not shared. Allow it in the address bar and try again."),
                        420, 4000});
    }));
}

void LocationPill::turnOff() {
    // Replaces the whole preference with a default one, so nothing of the old value, such as the
    // city, is carried over.
    m_state.setPref(prefs::location, LocationPref{});
}
