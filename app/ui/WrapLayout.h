#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

// Lays its items out left to right, starting a new line when the next one does not fit; `across`
// is the gap between items on a line, `between` the gap between lines. Items are centred
// vertically on their line; with the layout's alignment set to Qt::AlignHCenter each line is
// centred across as well. Hidden items take no place; the contents margins are kept around the lines.
class WrapLayout : public QLayout {
public:
    WrapLayout(int across, int between, QWidget* parent = nullptr);
    ~WrapLayout() override;

    // Where items of `sizes` land in a line `width` wide starting at (0, 0). An item wider than
    // the line gets a line of its own and is narrowed to the line; an item lower than its line's
    // tallest sits in the line's middle. `centred` centres each line within the width.
    static QList<QRect> flow(const QList<QSize>& sizes, int width, int across, int between,
                             bool centred = false);

    void addItem(QLayoutItem* item) override;
    // Puts `widget` at `index` (at the end when out of range).
    void insertWidget(int index, QWidget* widget);
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QLayoutItem*> shown() const;

    QList<QLayoutItem*> m_items;
    int m_across;
    int m_between;
};
