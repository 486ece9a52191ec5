#pragma once

#include <QAbstractButton>
#include <functional>

// How an SButton looks.
struct SButtonStyle {
    bool danger = false;
    bool filled = false;
    QString icon{}; // a Material icon name; none when empty
};

// A stadium-shaped button: an optional icon and the label. Filled, it is drawn in the text colour
// (the danger colour with `danger`); outlined, it has a border. Without a press operation it is
// disabled: sections show a busy action this way, with a progress label ("Checking…").
class SButton : public QAbstractButton {
    Q_OBJECT
public:
    using Style = SButtonStyle;

    SButton(const QString& label, std::function<void()> press, Style style = {}, QWidget* parent = nullptr);

    // An empty operation disables the button.
    void setPress(std::function<void()> press);
    void setLabel(const QString& label);
    const Style& style() const { return m_style; }

    // The fill, and the colour of the label and the icon, for the theme in force.
    QColor fillColor() const;
    QColor inkColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> m_press;
    Style m_style;
};
