#pragma once

#include <QString>

class QToolButton;
class QWidget;

namespace ui {

// A flat icon button named `name` for tests, with `tip` as its tooltip and its accessible name;
// the keyboard reaches it by Tab, a click does not take the focus.
QToolButton* toolButton(const QString& name, const QString& tip, QWidget* parent);

} // namespace ui
