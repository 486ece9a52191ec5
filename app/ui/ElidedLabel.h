#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <optional>

// Plain text in at most a given number of lines; what does not fit ends in an ellipsis.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    ElidedLabel(const QString& text, int maxLines, const QFont& font, const QColor& color,
                QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    // The lines shown in `width`, the last one cut with an ellipsis when the text goes on.
    static QStringList linesFor(const QString& text, const QFont& font, int width, int maxLines);
    // How many lines linesFor gives, found with less of the text laid out.
    static int lineCountFor(const QString& text, const QFont& font, int width, int maxLines);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The lines at a width, from the few widths last asked: a layout asks each of its widths many
    // times a pass, and painting asks again.
    const QStringList& linesAt(int width) const;
    // The number of lines at a width, kept the same way: a layout asks heights at several widths,
    // and only the painted one needs its lines.
    int lineCountAt(int width) const;

    QString m_text;
    int m_maxLines;
    QColor m_color;
    // What is known at a width: its line count, and its lines once painted there.
    struct Laid {
        int width;
        QFont font;
        int count;
        std::optional<QStringList> lines;
    };
    Laid& laidAt(int width) const;
    mutable QList<Laid> m_laid;
};
