#pragma once

#include "LifeAreas.h"
#include "ui/KeyedRows.h"

#include <QPixmap>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPainter;
class QTimer;
class QVariantAnimation;
class UserAvatar;

// The views of the life overview: the orbit's centre disc, hubs and satellites (painted, so the
// entry can scale them without moving any widget), the section cards and their grid, the panel
// under the orbit and the compact layout's header and area lists.
namespace life {

// A bar or dot in a colour before a heading.
class ColorMark;

// "N need you" or "lit/total active", with the colour to show it in.
QString areaState(const Area& area);
bool areaNeedsYou(const Area& area);

// A painted element of the orbit: round, tappable, with its own delayed tooltip (the toolkit's
// tooltips share one global delay). The widget is larger than its logical place by `margin` on
// every side so glows and corner marks are not cut. Its look is drawn once into a picture at the
// screen's pixel density and copied from there: the backdrop's loop repaints the items it passes
// under on every frame, and only a change of the item itself draws it again.
class OrbitItem : public QWidget {
    Q_OBJECT
public:
    OrbitItem(QWidget* parent, int tipDelayMs);

    // Places the item so that its logical rectangle lands on `place` (box coordinates).
    void place(const QRectF& place, double margin);
    QRectF logical() const { return m_logical; }
    // The entry scale; at 0 the item is invisible and cannot be tapped.
    void setEntryScale(double scale);
    double entryScale() const { return m_entry; }
    bool hovered() const { return m_hover; }
    QString tip() const { return m_tip; }
    void setTip(const QString& tip);
    // The circle that takes the pointer, in widget coordinates, at the current scales.
    virtual QPointF circleCenter() const = 0;
    virtual double circleRadius() const = 0;

    std::function<void(bool)> onHover;
    std::function<void()> onTap;

    // Draws the item again at the next paint; every change of its look goes through here.
    void invalidate();
    // Copies `region` (item coordinates) of the item's picture onto `painter`, drawing the picture
    // first when it is missing or made for another density.
    void paintCached(QPainter& painter, const QRegion& region);
    // Draws the whole item onto `painter`, in item coordinates.
    virtual void paintItem(QPainter& painter) = 0;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    virtual void hoverChanged() {}
    bool over(QPointF point) const;
    void setHover(bool hover);

    double m_margin = 0;
    QRectF m_logical;
    double m_entry = 1;

private:
    QTimer* m_tipTimer;
    QPixmap m_cache;
    QString m_tip;
    bool m_hover = false;
    bool m_pressed = false;
};

class CenterHero : public OrbitItem {
    Q_OBJECT
public:
    CenterHero(const Summary& summary, double s, QWidget* parent = nullptr);
    void set(const Summary& summary, double s);
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }
    // 0 shows the words, 1 the avatar; it moves over 180 ms as the pointer comes and goes.
    double face() const;
    UserAvatar* avatar() const { return m_avatar; }
    QPointF circleCenter() const override;
    double circleRadius() const override;
    double heightFor(double s) const;

    void paintItem(QPainter& painter) override;

protected:
    void hoverChanged() override;

private:
    Summary m_summary;
    double m_s = 1;
    double m_opacity = 1;
    UserAvatar* m_avatar;
    QPixmap m_avatarPicture;
    QVariantAnimation* m_face;
};

class Hub : public OrbitItem {
    Q_OBJECT
public:
    Hub(const Area& area, double s, QWidget* parent = nullptr);
    void set(const Area& area, double s);
    void setSelected(bool selected);
    bool selected() const { return m_selected; }
    const Area& area() const { return m_area; }
    QPointF circleCenter() const override;
    double circleRadius() const override;
    // Height of the whole hub: circle, gap and the two label lines.
    double heightFor(double s) const;
    void paintItem(QPainter& painter) override;

private:
    Area m_area;
    double m_s = 1;
    bool m_selected = false;
};

class Satellite : public OrbitItem {
    Q_OBJECT
public:
    Satellite(const Section& section, const QColor& color, double s, QWidget* parent = nullptr);
    void set(const Section& section, const QColor& color, double s);
    const Section& section() const { return m_section; }
    // The growth under the pointer, 1 … 1.18.
    double hoverScale() const;
    QPointF circleCenter() const override;
    double circleRadius() const override;

    void paintItem(QPainter& painter) override;

protected:
    void hoverChanged() override;

private:
    Section m_section;
    QColor m_color;
    double m_s = 1;
    QVariantAnimation* m_grow;
};

// One section as a card: tap opens its dashboard.
class SectionCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 84;
    // Room around the card for its lift and shadow.
    static constexpr QMargins shadow{8, 4, 8, 14};

    SectionCard(const Section& section, const QColor& color, QWidget* parent = nullptr);
    void set(const Section& section, const QColor& color);
    const Section& section() const { return m_section; }
    bool hovered() const { return m_hover; }
    double lift() const;
    std::function<void()> onTap;

protected:
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF card() const;
    void setHover(bool hover);

    Section m_section;
    QColor m_color;
    bool m_hover = false;
    bool m_pressed = false;
    QVariantAnimation* m_lift;
};

// Cards in rows: the number of columns follows the width. A tapped card's section goes to `open`.
class CardGrid : public QWidget {
    Q_OBJECT
public:
    CardGrid(int gap, std::function<int(int)> columnsFor, std::function<void(const QString&)> open,
             QWidget* parent = nullptr);
    // The cards of these sections, kept by section: a section that stays keeps its card.
    void setSections(const QList<Section>& sections, const std::function<QColor(const Section&)>& colorOf);
    QList<SectionCard*> cards() const { return m_cards.rows<SectionCard>(); }
    int columns() const { return m_columnsFor(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    int m_gap;
    std::function<int(int)> m_columnsFor;
    std::function<void(const QString&)> m_open;
    KeyedRows m_cards;
};

// Columns of the panel's cards: 3 from 640, 2 from 400, else 1; of a compact area: 2 from 360.
int panelColumns(int width);
int compactColumns(int width);

// What the panel shows: a heading in a colour, a subtitle and cards; a close button when closable.
struct PanelContent {
    QString title;
    QString subtitle;
    QColor color;
    QList<Section> sections;
    std::function<QColor(const Section&)> colorOf;
    bool closable = false;
};

// A heading with a coloured bar, a subtitle and cards; the close button calls `onClose`.
class Panel : public QWidget {
    Q_OBJECT
public:
    Panel(std::function<void()> onClose, std::function<void(const QString&)> open, QWidget* parent = nullptr);
    void set(const PanelContent& content);
    CardGrid* grid() const { return m_grid; }

private:
    ColorMark* m_bar;
    QLabel* m_title;
    QWidget* m_close;
    QLabel* m_subtitle;
    CardGrid* m_grid;
};

class CompactHero : public QWidget {
    Q_OBJECT
public:
    explicit CompactHero(QWidget* parent = nullptr);
    void set(const Summary& summary);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<Summary> m_summary;
    UserAvatar* m_avatar;
    QLabel* m_title;
    KeyedRows m_pills;
};

class CompactArea : public QWidget {
    Q_OBJECT
public:
    CompactArea(std::function<void(const QString&)> open, QWidget* parent = nullptr);
    void set(const Area& area);
    CardGrid* grid() const { return m_grid; }

private:
    ColorMark* m_dot;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_state;
    CardGrid* m_grid;
};

// A rounded label in a colour on a tint of it.
class Pill : public QWidget {
    Q_OBJECT
public:
    Pill(const QString& text, const QColor& color, QWidget* parent = nullptr);
    void set(const QString& text, const QColor& color);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    static QSizeF sizeFor(const QString& text);
    static void paint(QPainter& painter, const QRectF& rect, const QString& text, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_color;
};

// The pills under the centre: who needs the user, and how many areas are active.
QList<QPair<QString, QColor>> summaryPills(const Summary& summary);
// The initial of the name, in upper case.
QString initialOf(const QString& name);

} // namespace life
