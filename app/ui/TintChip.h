#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

// A small label on a rounded pill: the text (and optional icon) in `ink` on `fill`. The left
// panel's state labels, count badges and chips.
class TintChip : public QWidget {
    Q_OBJECT
public:
    TintChip(const QString& text, const QColor& ink, const QColor& fill, QWidget* parent = nullptr,
             const QString& icon = {}, QFont::Weight weight = QFont::DemiBold);

    QString text() const { return m_text; }
    QColor ink() const { return m_ink; }
    QColor fill() const { return m_fill; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_ink;
    QColor m_fill;
    QString m_icon;
    QFont m_font;
};
