#pragma once

#include <QString>

namespace ui {

// A service or fixed text made fit for a button, menu entry or tab label, which would take a lone
// "&" as the mark of a shortcut letter and hide it: every "&" is doubled, so it shows as written.
QString literalLabel(const QString& text);
// The text a label made by literalLabel shows.
QString shownLabel(const QString& label);
// An id read as words where nothing gives its title: "research_long" reads "Research long".
QString idLabel(const QString& id);

} // namespace ui
