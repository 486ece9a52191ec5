#pragma once

#include "theme/KeltoTokens.h"

#include <QColor>
#include <QWidget>
#include <functional>

class QVariantAnimation;

// A row of the left panel that reacts to a tap: a rounded background (none by default), a hover
// tint, and `tapped` on a left click released inside it, or on Enter or Space while it has the
// focus (when its owner lets it take focus). Callers lay out its content. A change of background
// (a new resting fill, the pointer coming or going) fades over `fadeMs`.
class TapRow : public QWidget {
    Q_OBJECT
public:
    using Fill = std::function<QColor(const KeltoTokens&)>;

    static constexpr int fadeMs = 200;

    explicit TapRow(QWidget* parent = nullptr);

    // The resting background; an empty function draws none.
    void setFill(Fill fill);
    void setHoverFill(Fill fill);
    bool hovered() const { return m_hovered; }
    // The background drawn now (transparent for none), on its way to the one that applies.
    QColor shownFill() const;

Q_SIGNALS:
    void tapped();
    void hoverChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The background that applies now, without the fade.
    QColor targetFill() const;
    void fadeTo();

    Fill m_fill;
    Fill m_hoverFill;
    bool m_hovered = false;
    QColor m_from;
    QColor m_to;
    double m_k = 1;
    QVariantAnimation* m_fade;
};
