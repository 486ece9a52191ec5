/*
 * Turns an icon name and a colour into pixmaps by shaping the name with the icon font into one
 * glyph and filling that glyph's outline. icon() asks iconPixmap() for each scale and state, which
 * gets its glyph through glyphFor() and shapeGlyph(). Glyph numbers stay in a static hash and
 * finished pixmaps in QPixmapCache, so a repeated request can skip both shaping and drawing.
 */
#include "Icons.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QRawFont>
#include <QTextLayout>

namespace {

const QString iconFamily = QStringLiteral("Material Icons");

QFont iconFont() {
    static const QFont font = [] {
        if (!QFontDatabase::families().contains(iconFamily)) {
            QFontDatabase::addApplicationFont(QStringLiteral(
                "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"));
        }
        QFont f(iconFamily);
        f.setPixelSize(64);
        // With merging, the layout could take glyphs from another font, whose indexes mean nothing
        // in the raw font the outline is read from.
        f.setStyleStrategy(QFont::NoFontMerging);
        return f;
    }();
    return font;
}

// The font draws a name through its ligatures: a name it knows shapes into exactly one glyph.
quint32 shapeGlyph(const QString& name) {
    if (name.isEmpty()) return 0;
    QTextLayout layout(name, iconFont());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const auto runs = layout.glyphRuns();
    // 0 is the mark for "no glyph" that glyphFor(), hasIcon() and iconPixmap() test for.
    if (runs.size() != 1 || runs.front().glyphIndexes().size() != 1) return 0;
    return runs.front().glyphIndexes().front();
}

quint32 glyphFor(const QString& name) {
    static QHash<QString, quint32> cache;
    const auto found = cache.constFind(name);
    if (found != cache.constEnd()) return *found;
    quint32 glyph = shapeGlyph(name);
    if (!glyph) {
        for (const auto suffix :
             {QLatin1String("_outlined"), QLatin1String("_rounded"), QLatin1String("_sharp")}) {
            if (name.endsWith(suffix)) {
                // If "star_outlined" has no glyph, its nine-character suffix is cut off and "star"
                // is shaped instead.
                glyph = shapeGlyph(name.chopped(suffix.size()));
                break;
            }
        }
    }
    // Stored under the full name, and a miss is stored as 0, so an unknown name is not shaped
    // again.
    cache.insert(name, glyph);
    return glyph;
}

} // namespace

namespace ui {

bool hasIcon(const QString& name) {
    return glyphFor(name) != 0;
}

QPixmap iconPixmap(const QString& name, const QColor& color, int px, qreal dpr) {
    // Lists make the same few icons for every row they build; each is drawn once.
    const QString key =
        QStringLiteral("morvik-icon:%1:%2:%3:%4").arg(name).arg(color.rgba()).arg(px).arg(dpr);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) return cached;
    // 18 px at a ratio of 2 gives 36 device pixels; the floor of 1 keeps the pixmap from being
    // null.
    const int device = qMax(1, qRound(px * dpr));
    QPixmap pixmap(device, device);
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(dpr);
    const quint32 glyph = glyphFor(name);
    if (!glyph || px <= 0) return pixmap;
    QFont font = iconFont();
    font.setPixelSize(device);
    const QRawFont raw = QRawFont::fromFont(font);
    QPainterPath path = raw.pathForGlyph(glyph);
    // The glyphs sit on a square em whose top is the ascent above the baseline.
    path.translate(0, raw.ascent());
    const qreal em = raw.ascent() + raw.descent();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Cancels the pixmap's own ratio, so the next scale counts in device pixels: at 18 px and
    // ratio 2 the em then spans all 36.
    painter.scale(1.0 / dpr, 1.0 / dpr);
    if (em > 0) painter.scale(device / em, device / em);
    painter.fillPath(path, color);
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon icon(const QString& name, const QColor& color, int px) {
    QIcon out;
    for (const qreal dpr : {1.0, 2.0}) {
        out.addPixmap(iconPixmap(name, color, px, dpr), QIcon::Normal);
        QColor faded = color;
        // Scales the colour's own alpha, so an ink that is already half transparent ends at 0.19,
        // not 0.38.
        faded.setAlphaF(color.alphaF() * 0.38);
        out.addPixmap(iconPixmap(name, faded, px, dpr), QIcon::Disabled);
    }
    return out;
}

} // namespace ui
