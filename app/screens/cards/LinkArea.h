#pragma once

#include <QWidget>

// A block that leads somewhere: with a link it shows a rounded highlight under the pointer and
// emits clicked() on a left click; without one it does not react at all.
class LinkArea : public QWidget {
    Q_OBJECT
public:
    LinkArea(bool linked, int radius, QWidget* parent = nullptr);

    bool linked() const { return m_linked; }
    // Gives the block a page-coloured fill and a one-pixel border, as a tile.
    void setOutlined(bool outlined);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_linked;
    int m_radius;
    bool m_hovered = false;
    bool m_outlined = false;
};
