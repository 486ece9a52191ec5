/*
 * Keeps the shown state tied to m_value: clicks are undone first and then reported as requests.
 */
#include "SSwitch.h"

#include <QSignalBlocker>

SSwitch::SSwitch(bool value, std::function<void(bool)> change, QWidget* parent)
    : Switch(parent)
    , m_value(value) {
    setObjectName(QStringLiteral("sSwitch"));
    setChecked(value);
    setChange(std::move(change));
    connect(this, &QAbstractButton::toggled, this, [this](bool next) {
        {
            const QSignalBlocker quiet(this);
            // Undone before the call below, so that a setValue made inside the operation stays;
            // the blocker prevents a second toggled.
            setChecked(m_value);
        }
        if (const auto change = m_change) change(next);
    });
}

void SSwitch::setValue(bool value) {
    m_value = value;
    const QSignalBlocker quiet(this);
    setChecked(value);
}

void SSwitch::setChange(std::function<void(bool)> change) {
    m_change = std::move(change);
    setEnabled(bool(m_change));
}
