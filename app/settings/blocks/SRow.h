#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QHBoxLayout;
class QVBoxLayout;

// One line of a section: an optional leading view, the title with an optional subtitle and an
// optional extra line under it, and an optional trailing view. With a tap operation the whole line
// reacts to clicks and keys and, without a trailing view, ends with a chevron; without one it is
// inert. The divider flag adds a line under the row.
// Children: "sRowTitle", "sRowSubtitle", "sRowChevron".
class SRow : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        QString title;
        std::optional<QString> subtitle{};
        QWidget* extra = nullptr;
        QWidget* leading = nullptr;
        QWidget* trailing = nullptr;
        std::function<void()> tap{};
        bool divider = false;
    };

    explicit SRow(Parts parts, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const std::optional<QString>& subtitle);
    // An empty operation makes the row inert.
    void setTap(std::function<void()> tap);
    // The line under the row, for a row that became or stopped being the last of its list.
    void setDivider(bool divider);
    bool tappable() const { return bool(m_tap); }
    bool hasChevron() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void restyle();
    void placeChevron();

    std::function<void()> m_tap;
    bool m_divider;
    bool m_hasTrailing;
    bool m_pressed = false;
    QLabel* m_title;
    QLabel* m_subtitle;
    QLabel* m_chevron;
};
