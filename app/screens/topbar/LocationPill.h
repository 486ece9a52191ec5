#pragma once

#include "MenuButton.h"

#include <optional>

class AppState;
class ViewBinding;

// What the location pill reads of the state.
struct LocationPillState {
    bool locating = false;
    bool enabled = false;        // "enabled" is exactly true
    std::optional<QString> city; // the stored "city", when it is a text

    static LocationPillState read(const AppState& state);
    // "Location: " with the whole city (or "set"), or "Set your current location".
    QString tooltip() const;
    // "Locating…", "Set location", the city up to its first comma, or "Located".
    QString label() const;
    bool operator==(const LocationPillState&) const = default;
};

// The top bar's location: where the assistant thinks the user is, with a menu to set, update or
// turn off the location.
class LocationPill : public MenuButton {
    Q_OBJECT
public:
    explicit LocationPill(AppState& state, QWidget* parent = nullptr);

    void refresh();

private:
    void useDevice();
    void turnOff();

    AppState& m_state;
    ViewBinding* m_binding;
    std::optional<LocationPillState> m_shown;
};
