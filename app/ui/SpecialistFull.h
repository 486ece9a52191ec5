#pragma once

#include <QWidget>
#include <optional>

// The full-height portrait of the specialist of a category, 0.55 of its height wide, with the
// specialist's role as its tooltip. Without a loadable portrait it shows a sparkle instead.
class SpecialistFull : public QWidget {
    Q_OBJECT
public:
    SpecialistFull(const std::optional<QString>& category, qreal height, QWidget* parent = nullptr);
    // Changes the portrait's category; nothing happens when it is the same.
    void setCategory(const std::optional<QString>& category);
    std::optional<QString> category() const { return m_category; }
    qreal boxHeight() const { return m_height; }
    // True when the portrait image could be loaded.
    bool hasPortrait() const { return !m_image.isNull(); }
    // The box of a portrait of height h, and the sparkle's size in it.
    static QSizeF boxSize(qreal h) { return {0.55 * h, h}; }
    static qreal fallbackIconSize(qreal h) { return 0.3 * h; }
    // Where a portrait of `image` size lands in `box`: fitted without cropping, bottom centre.
    static QRectF imageRect(const QSizeF& image, const QRectF& box);
    // Resources the portraits are read from; tests point it elsewhere.
    static void setAssetRoot(const QString& root);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load();
    std::optional<QString> m_category;
    qreal m_height;
    QImage m_image;
};
