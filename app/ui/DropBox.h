#pragma once

#include <QComboBox>

// A drop-down in the theme's field box. The application's style sheet replaces the platform's
// button, which takes its arrow with it, so the box draws a theme-coloured one in its place.
class DropBox : public QComboBox {
    Q_OBJECT
public:
    explicit DropBox(QWidget* parent = nullptr);

    // The list opens tall enough for every choice up to maxVisibleItems (within the screen): the
    // style sheet's padding around the list is not counted by the combo box itself. It is at least
    // as wide as its longest choice.
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
