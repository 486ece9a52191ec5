#pragma once

#include <QString>

class QPoint;
class QWidget;

// A text shown by one widget that a TextSelection selects in: its characters have positions from
// 0 to length(), and a selected range between two of them is drawn by the text itself.
class SelectableText {
public:
    // The widget that shows the text and takes its mouse events.
    virtual QWidget* textWidget() = 0;
    virtual int length() const = 0;
    virtual void setSelection(int start, int end) = 0;
    // The character position nearest to `pos` (widget coordinates).
    virtual int positionAt(const QPoint& pos) const = 0;
    // The plain text between two positions: what is shown, never the markup behind it.
    virtual QString textBetween(int start, int end) const = 0;
    // Where a caret at `pos` lands after a cursor move (a QTextCursor::MoveOperation).
    virtual int moved(int pos, int operation, int count = 1) const = 0;
    // The link target under `pos` (widget coordinates), or the empty text.
    virtual QString anchorAt(const QPoint& pos) const = 0;
    // What stands between this text and the one above it when both are copied.
    virtual const QString& joint() const = 0;
    // A selectable text shows the text cursor where it has no link.
    virtual void setSelectable(bool selectable) = 0;

protected:
    ~SelectableText() = default;
};
