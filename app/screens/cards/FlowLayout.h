#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

// Lays its items out left to right in rows that wrap, with fixed gaps across and down.
class FlowLayout : public QLayout {
    Q_OBJECT
public:
    FlowLayout(int hSpacing, int vSpacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    // Where items of the given sizes go in `width`, from (0, 0). An item wider than the width
    // gets a row of its own and is narrowed to the width.
    static QList<QRect> arrange(const QList<QSize>& sizes, int width, int hSpacing, int vSpacing);

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QSize> itemSizes() const;
    QList<QLayoutItem*> m_items;
    int m_hSpacing;
    int m_vSpacing;
};
