#pragma once

#include <QString>

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace ui {

// A page that scrolls up and down: a frameless scroll area, its content widget and the column
// the page's items go in. The content is as tall as its items at the shown width (wrapped texts
// at that width, not at their narrowest), so a long page ends at its last item; a page shorter
// than the view keeps its items together at the top, in the middle when `centred`, or a third of
// the way down when `raised`.
struct ScrollPage {
    QScrollArea* scroll;
    QWidget* content;
    QVBoxLayout* column;
};
enum class PagePlace { top, centred, raised };
ScrollPage scrollPage(const QString& objectName, QWidget* parent, PagePlace place = PagePlace::top);
// Gives `scroll` a new, empty page in place of the one it had (which is deleted).
ScrollPage newPageIn(QScrollArea* scroll, PagePlace place = PagePlace::top);

} // namespace ui
