#pragma once

#include "theme/KeltoTokens.h"

#include <QWidget>
#include <functional>

// A row of the left panel that reacts to a tap: a rounded background (none by default), a hover
// tint, and `tapped` on a left click released inside it. Callers lay out its content.
class TapRow : public QWidget {
    Q_OBJECT
public:
    using Fill = std::function<QColor(const KeltoTokens&)>;

    explicit TapRow(QWidget* parent = nullptr);

    // The resting background; an empty function draws none.
    void setFill(Fill fill);
    void setHoverFill(Fill fill);
    bool hovered() const { return m_hovered; }

Q_SIGNALS:
    void tapped();
    void hoverChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Fill m_fill;
    Fill m_hoverFill;
    bool m_hovered = false;
};
