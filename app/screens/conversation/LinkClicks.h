#pragma once

#include <QString>

class QMouseEvent;
class QPoint;
class SelectableText;

// How the links of a text answer the mouse: the pointer is a hand over a live link (else the
// text cursor where the text is selectable), and a link is followed when the button goes up over
// the link it went down on.
class LinkClicks {
public:
    void moved(SelectableText& text, const QPoint& pos, bool linksActive, bool selectable) const;
    // True when the button went down on a live link, which then waits for the release.
    bool pressed(const SelectableText& text, const QMouseEvent* event, bool linksActive);
    // The link to follow, or the empty text.
    QString released(const SelectableText& text, const QMouseEvent* event);

private:
    QString m_pressed;
};
