#pragma once

#include "ui/Switch.h"

#include <functional>

// The on/off switch of a section. It shows the value it is given: a click asks the change
// operation for the other value and leaves the switch as it was until the section shows the
// stored value (a refused change never shows). Without an operation it is disabled, which is how
// a section shows a value the user may not change.
class SSwitch : public Switch {
    Q_OBJECT
public:
    SSwitch(bool value, std::function<void(bool)> change, QWidget* parent = nullptr);

    void setValue(bool value);
    bool value() const { return m_value; }
    // An empty operation disables the switch.
    void setChange(std::function<void(bool)> change);

private:
    bool m_value;
    std::function<void(bool)> m_change;
};
