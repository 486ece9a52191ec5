/*
 * Shows a specialist's portrait at a fixed height, or a sparkle when no image could be read. The
 * constructor and setCategory() both go through load(), which sets the tooltip and fills m_image
 * from a cache shared by all portraits, or from the file. paintEvent() only looks at m_image to
 * choose between the two pictures.
 */
#include "SpecialistFull.h"

#include "Icons.h"
#include "Specialist.h"
#include "theme/KeltoThemeX.h"
#include "ui/ThemeFollow.h"

#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QtMath>

namespace {

// One root serves all portraits. A change takes effect at the next load(); images already shown
// stay.
QString& assetRoot() {
    static QString root = QStringLiteral(":/morvik/");
    return root;
}

} // namespace

SpecialistFull::SpecialistFull(const std::optional<QString>& category, qreal height, QWidget* parent)
    : QWidget(parent)
    , m_category(category)
    , m_height(height) {
    setObjectName(QStringLiteral("specialistFull"));
    // The small subtraction absorbs floating-point error: 0.55 * 100 comes out just above 55 and
    // would otherwise be rounded up to 56.
    const QSizeF box = boxSize(height);
    // The box is rounded up to whole pixels (24.2 wide takes 25).
    setFixedSize(qCeil(box.width() - 1e-9), qCeil(box.height() - 1e-9));
    load();
    ui::followTheme(this);
}

void SpecialistFull::setCategory(const std::optional<QString>& category) {
    if (category == m_category) return;
    m_category = category;
    load();
    update();
}

void SpecialistFull::setAssetRoot(const QString& root) {
    assetRoot() = root;
}

void SpecialistFull::load() {
    setToolTip(specialistFor(m_category).role);
    // Every answer of a long thread shows a portrait; each is drawn from its vector art once per
    // size.
    static QHash<QString, QImage> cache;
    const QString path = assetRoot() + fullAssetFor(m_category);
    // The height is part of the key because the image is decoded for one box size.
    const QString key = path + QLatin1Char(':') + QString::number(m_height);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd()) {
        m_image = *found;
        return;
    }
    // Portraits are vector art read at twice the box so they stay crisp on dense screens.
    QImageReader reader(path);
    const QSize source = reader.size();
    if (source.isValid()) {
        // For a height of 44 the box is 24.2 by 44. A 100 by 200 source is scaled by 0.22 to 22 by
        // 44 and read at 44 by 88.
        const QSizeF fitted = imageRect(source, QRectF(QPointF(), boxSize(m_height))).size();
        reader.setScaledSize((fitted * 2).toSize());
    }
    m_image = reader.read();
    // A failed read is not cached, so the next load of that portrait tries the file again.
    if (!m_image.isNull()) cache.insert(key, m_image);
}

QRectF SpecialistFull::imageRect(const QSizeF& image, const QRectF& box) {
    if (image.isEmpty() || box.isEmpty()) return {};
    const qreal scale = qMin(box.width() / image.width(), box.height() / image.height());
    const QSizeF size = image * scale;
    // Spare width is split between both sides, while spare height all goes above, so the figure
    // stands on the bottom edge.
    return QRectF(box.left() + (box.width() - size.width()) / 2, box.bottom() - size.height(), size.width(),
                  size.height());
}

QSize SpecialistFull::sizeHint() const {
    return size();
}

void SpecialistFull::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(QPointF(), boxSize(m_height));
    if (!m_image.isNull()) {
        p.drawImage(imageRect(m_image.size(), box), m_image);
        return;
    }
    const qreal icon = fallbackIconSize(m_height);
    // The pixmap needs a whole size of at least 1: at height 44 the icon is 13.2, made at 13 and
    // drawn into a 13.2 square.
    const int px = qMax(1, qRound(icon));
    const QPixmap sparkle =
        ui::iconPixmap(QStringLiteral("auto_awesome"), KeltoThemeX::tokens().accent, px, devicePixelRatioF());
    const QRectF target(box.center().x() - icon / 2, box.center().y() - icon / 2, icon, icon);
    p.drawPixmap(target, sparkle, QRectF(sparkle.rect()));
}
