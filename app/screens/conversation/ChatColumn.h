#pragma once

#include <QRect>
#include <QtGlobal>

// The centred column of the conversation: rows and composer share it. Its breakpoints are taken
// on the window's width, not on the width of the area it sits in.
struct ChatColumn {
    static constexpr int contentMax = 780;
    static constexpr int narrowBelow = 600;
    static constexpr int wideFrom = 1058;

    static int sideMargin(int windowWidth) { return windowWidth >= narrowBelow ? 24 : 16; }
    static int maxWidth(int windowWidth) { return contentMax + 2 * sideMargin(windowWidth); }
    // The assistant's portrait hangs left of the column from this width on.
    static bool wide(int windowWidth) { return windowWidth >= wideFrom; }
    // The content rectangle (margins taken off) of the column centred in `area`.
    static QRect contentRect(const QRect& area, int windowWidth) {
        const int outer = qMin(area.width(), maxWidth(windowWidth));
        const int margin = sideMargin(windowWidth);
        const int left = area.left() + (area.width() - outer) / 2 + margin;
        return QRect(left, area.top(), qMax(0, outer - 2 * margin), area.height());
    }
};
