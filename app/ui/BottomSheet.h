#pragma once

#include <QDialog>

class QToolButton;
class QVBoxLayout;
class Veil;

// A sheet raised from the bottom edge of a window over the veil: at most `maxWidth` wide and
// centred, `heightShare` of the window's height. Escape, a click beside it and its close button
// reject it; once it has finished it goes, and it also goes with the view that opened it.
// Children: "sheetClose"; the veil is "sheetVeil".
class BottomSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int maxWidth = 760;

    explicit BottomSheet(QWidget* from, qreal heightShare = 0.85);

    // The sheet's content, under the close button; the sheet owns it.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    // Shows the sheet over its window and gives it the keyboard.
    void raiseSheet();
    // Where the sheet lands in a window of `window`'s size.
    static QRect placeIn(const QSize& window, qreal heightShare);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    Veil* m_veil;
    QToolButton* m_close;
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
};
