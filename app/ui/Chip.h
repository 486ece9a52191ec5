#pragma once

#include <QAbstractButton>
#include <QString>

// A pill with an optional leading icon and a label; a selected chip takes the accent tint.
// It reacts to clicks only when `clickable` (the default); otherwise it is a plain label pill.
class Chip : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int chipHeight = 30;
    static constexpr int padding = 12;
    static constexpr int iconSize = 16;
    static constexpr int iconGap = 6;

    explicit Chip(const QString& text, const QString& iconName = {}, QWidget* parent = nullptr);

    QString iconName() const { return m_iconName; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setClickable(bool clickable);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Width of a chip with a label of `textWidth` pixels.
    static int widthFor(int textWidth, bool withIcon) {
        return 2 * padding + textWidth + (withIcon ? iconSize + iconGap : 0);
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_iconName;
    bool m_selected = false;
};
