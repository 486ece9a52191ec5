/*
 * Paints the round elements of the orbit (centre disc, hubs and satellites) and handles their
 * pointer input. They share a base that owns hover, taps, the delayed tooltip and a cached
 * picture. Pointer events go through over(), which tests the circle given by the subclass's
 * circleCenter() and circleRadius(), and then to setHover(), which starts the tooltip timer and
 * calls hoverChanged() and onHover. Changes of look go through invalidate(), which drops the
 * picture; the next paint has paintItem() fill a new one and copies just the exposed rectangles.
 * Subclass geometry is measured from m_margin and m_logical, so place() has to run before
 * positions mean anything. What is painted and what takes the pointer are computed separately and
 * must be kept in step.
 */
#include "LifeParts.h"
#include "LifePaint.h"
#include "OrbitGeometry.h"

#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/ElidedLabel.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"
#include "ui/UserAvatar.h"

#include <QConicalGradient>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QRadialGradient>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace life {

using namespace paint;

namespace {
// The callback goes through invalidate(), because a bare update() would copy the old cached
// picture and the animation would not show.
QVariantAnimation* fader(OrbitItem* owner, int ms) {
    return paint::fader(owner, ms, [owner] { owner->invalidate(); });
}

// A soft halo around a circle: the toolkit has no blur, so rings of falling opacity stand in.
void halo(QPainter& p, QPointF center, double radius, const QColor& color, double opacity, double blur) {
    // Besides skipping useless work, this keeps the division below from seeing a zero sum when the
    // radius is 0 too.
    if (blur <= 0 || opacity <= 0) return;
    QRadialGradient gradient(center, radius + blur);
    // Gradient stops are fractions of the outer radius. A radius of 49.5 with a blur of 28 gives
    // 49.5 / 77.5, about 0.64, so the glow starts at the circle's edge.
    const double inner = radius / (radius + blur);
    gradient.setColorAt(0, at(color, 0));
    // A second clear stop just inside the edge makes the colour jump there instead of ramping up
    // from the centre; max() keeps the stop from going negative for tiny circles.
    gradient.setColorAt(std::max(0.0, inner - 0.01), at(color, 0));
    gradient.setColorAt(inner, at(color, opacity));
    gradient.setColorAt(1, at(color, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(center, radius + blur, radius + blur);
}

// A rounded rectangle behind labels, so they stay legible over the painted orbit.
void backdrop(QPainter& p, const QRectF& rect) {
    p.setPen(Qt::NoPen);
    p.setBrush(at(tokens().bg, 0.86));
    p.drawRoundedRect(rect, 12, 12);
}
} // namespace

bool areaNeedsYou(const Area& area) {
    return area.high() >= 1;
}

QString areaState(const Area& area) {
    // Urgency wins over the count: 2 high with 3 of 5 lit reads "2 need you", and only with no
    // high entries does it read "3/5 active".
    if (areaNeedsYou(area)) return QString::number(area.high()) + QStringLiteral(" need you");
    return QStringLiteral("%1/%2 active").arg(area.lit()).arg(area.total());
}

QString initialOf(const QString& name) {
    // Answered first because at(0) below needs at least one character.
    if (name.isEmpty()) return QStringLiteral("Y");
    // A surrogate pair is one character.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

// Returns one or two pills: the active count is unconditional, the "need you" pill comes before it
// only when there is something to show. The hero's wrapped layout relies on there being no more
// than two.
QList<QPair<QString, QColor>> summaryPills(const Summary& summary) {
    QList<QPair<QString, QColor>> out;
    if (summary.needYou > 0)
        out.append({QString::number(summary.needYou) + QStringLiteral(" need you"), tokens().danger});
    out.append({QStringLiteral("%1 of %2 active").arg(summary.active).arg(summary.total), tokens().success});
    return out;
}

// --- OrbitItem --------------------------------------------------------------------------------

OrbitItem::OrbitItem(QWidget* parent, int tipDelayMs)
    : QWidget(parent)
    , m_tipTimer(new QTimer(this)) {
    // Without tracking, moves arrive only while a button is held. Hover depends on them, since the
    // pointer can be inside the widget and still outside the circle.
    setMouseTracking(true);
    m_tipTimer->setSingleShot(true);
    m_tipTimer->setInterval(tipDelayMs);
    connect(m_tipTimer, &QTimer::timeout, this, [this] {
        // The state is checked again when the timer fires, as the tip may be empty. The tip
        // appears at the bottom edge of the circle, not at the pointer.
        if (m_hover && !m_tip.isEmpty())
            QToolTip::showText(mapToGlobal((circleCenter() + QPointF(0, circleRadius())).toPoint()), m_tip,
                               this);
    });
}

// Inside the widget the logical rectangle starts at (margin, margin), and subclasses add m_margin
// to their positions for that reason. The widget rectangle is rounded outwards: a 42 wide place at
// x = 10.4 with margin 8 spans 2.4 to 60.4 and becomes 2 to 61. The margin has to hold the halo,
// because anything painted beyond the widget is cut off by the picture.
void OrbitItem::place(const QRectF& place, double margin) {
    m_margin = margin;
    m_logical = place;
    setGeometry(place.adjusted(-margin, -margin, margin, margin).toAlignedRect());
    invalidate();
}

// Nothing is drawn here, so several changes before the next paint cost one drawing.
void OrbitItem::invalidate() {
    m_cache = QPixmap();
    update();
}

void OrbitItem::paintCached(QPainter& painter, const QRegion& region) {
    const qreal dpr = painter.device()->devicePixelRatioF();
    // The picture is remade when it was dropped, when the target's density differs or when the
    // widget has been resized. The size is compared after the same scaling and rounding that
    // created it, so fractional densities still match.
    if (m_cache.isNull() || m_cache.devicePixelRatioF() != dpr || m_cache.size() != size() * dpr) {
        m_cache = QPixmap(size() * dpr);
        m_cache.setDevicePixelRatio(dpr);
        // A new pixmap has undefined content, and the area around the circle must stay
        // see-through.
        m_cache.fill(Qt::transparent);
        QPainter p(&m_cache);
        paintItem(p);
    }
    // One rectangle at a time: each is a straight copy, not a fill through a clip of many spans.
    painter.save();
    // setClipRect() replaces the clip on each pass, so the surrounding save and restore give the
    // caller its own clip back.
    for (const QRect& rect : region) {
        painter.setClipRect(rect);
        // The target is in item coordinates and the source in picture pixels: at density 2 a
        // rectangle at x = 10, 20 wide, is read from x = 20, 40 wide.
        painter.drawPixmap(QPointF(rect.topLeft()), m_cache,
                           QRectF(rect.x() * dpr, rect.y() * dpr, rect.width() * dpr, rect.height() * dpr));
    }
    painter.restore();
}

void OrbitItem::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    paintCached(painter, event->region());
}

void OrbitItem::setEntryScale(double scale) {
    if (scale == m_entry) return;
    m_entry = scale;
    // At scale 0 the widget still covers its rectangle, so mouse events are passed on to whatever
    // lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents, scale <= 0);
    invalidate();
}

void OrbitItem::setTip(const QString& tip) {
    m_tip = tip;
    setAccessibleDescription(tip);
}

bool OrbitItem::over(QPointF point) const {
    if (m_entry <= 0) return false;
    const QPointF d = point - circleCenter();
    return std::hypot(d.x(), d.y()) <= circleRadius();
}

// Acts on changes only, so a stream of move events neither restarts the tooltip delay nor repeats
// the callbacks. m_hover is set before hoverChanged() because the overrides read hovered().
void OrbitItem::setHover(bool hover) {
    if (hover == m_hover) return;
    m_hover = hover;
    setCursor(hover ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (hover) {
        m_tipTimer->start();
    } else {
        m_tipTimer->stop();
        QToolTip::hideText();
    }
    hoverChanged();
    if (onHover) onHover(hover);
}

bool OrbitItem::event(QEvent* event) {
    // Hide counts as leaving too, so an item hidden under the pointer does not stay hovered with
    // its tooltip timer running.
    if (event->type() == QEvent::Leave || event->type() == QEvent::Hide) setHover(false);
    // Entering the widget is not yet hovering: the pointer may be in the margin or a corner,
    // outside the circle.
    if (event->type() == QEvent::Enter) setHover(over(static_cast<QEnterEvent*>(event)->position()));
    return QWidget::event(event);
}

void OrbitItem::mouseMoveEvent(QMouseEvent* event) {
    setHover(over(event->position()));
    QWidget::mouseMoveEvent(event);
}

void OrbitItem::mousePressEvent(QMouseEvent* event) {
    // Pressing another button while the left one is held also clears the flag, which cancels the
    // tap.
    m_pressed = event->button() == Qt::LeftButton && over(event->position());
    // A press outside the circle goes on to the parent widget.
    if (!m_pressed) event->ignore();
}

void OrbitItem::mouseReleaseEvent(QMouseEvent* event) {
    // A tap needs both press and release of the left button within the circle; dragging off it
    // before letting go cancels.
    const bool tap = m_pressed && event->button() == Qt::LeftButton && over(event->position());
    m_pressed = false;
    if (tap && onTap) onTap();
}

// --- CenterHero -------------------------------------------------------------------------------

namespace {

// Diameter of the disc: the avatar (radius 43), a gap of 3 and a ring of 3.5 on each side, all
// times s. At s = 1 that is 86 + 6 + 7 = 99, so the outer radius is 49.5.
double heroDisc(double s) {
    return 2 * 43 * s + 6 * s + 2 * 3.5 * s;
}

} // namespace

CenterHero::CenterHero(const Summary& summary, double s, QWidget* parent)
    : OrbitItem(parent, 200)
    , m_avatar(nullptr)
    , m_face(fader(this, 180)) {
    setObjectName(QStringLiteral("centerHero"));
    // The avatar picture holds colours from the old theme, so it is dropped along with the item's
    // own picture.
    ui::followTheme(this, [this] {
        m_avatarPicture = QPixmap();
        invalidate();
    });
    set(summary, s);
}

void CenterHero::set(const Summary& summary, double s) {
    // The same picture at the same size is not decoded again.
    const bool kept = m_avatar && s == m_s && summary.avatar == m_summary.avatar &&
                      initialOf(summary.name) == m_avatar->letter();
    m_summary = summary;
    m_s = s;
    if (!kept) {
        // On the first call the pointer is still null, and deleting null does nothing.
        delete m_avatar;
        // The avatar is drawn as a picture so both faces can fade; the widget itself stays hidden.
        m_avatar = new UserAvatar(43 * s, summary.avatar, initialOf(summary.name), this);
        m_avatar->hide();
        connect(m_avatar, &UserAvatar::pictureChanged, this, [this] {
            m_avatarPicture = QPixmap();
            update();
        });
        m_avatarPicture = QPixmap();
    }
    setTip(summary.name);
    setAccessibleName(summary.name);
    invalidate();
}

void CenterHero::setOpacity(double opacity) {
    if (opacity == m_opacity) return;
    m_opacity = opacity;
    invalidate();
}

double CenterHero::face() const {
    return valueOf(m_face);
}

// Turns the hover state into the target of the fade between the words and the avatar.
void CenterHero::hoverChanged() {
    runTo(m_face, hovered());
}

// The disc sits at the top of a logical box 300 * s wide, centred across it. The entry scale plays
// no part in the hero's position or radius; it appears by opacity.
QPointF CenterHero::circleCenter() const {
    return QPointF(m_margin + 150 * m_s, m_margin + heroDisc(m_s) / 2);
}

double CenterHero::circleRadius() const {
    return heroDisc(m_s) / 2;
}

// Adds up the disc, the gap of 8 * s, the backdrop's padding of 6 above and below, and 26 for the
// pills: 145 at s = 1. The first three repeat values used in paintItem(), so they must change
// together.
double CenterHero::heightFor(double s) const {
    return heroDisc(s) + 8 * s + 2 * 6 + 26;
}

void CenterHero::paintItem(QPainter& p) {
    if (m_opacity <= 0) return;
    const KeltoTokens& t = tokens();
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    const QPointF c = circleCenter();
    const double outer = circleRadius();
    // Radius of the inner disc, the avatar plus its gap. Painted over the full coloured disc, it
    // leaves a ring 3.5 * m_s wide.
    const double inner = 43 * m_s + 3 * m_s;
    const bool hover = hovered();
    halo(p, c, outer, t.accent, hover ? 0.55 : 0.35, (hover ? 36 : 28) * m_s);

    // The sweep starts at twelve o'clock. The first and last colours are equal, so no seam shows
    // where it closes.
    QConicalGradient sweep(c, 90);
    const QColor ring[] = {t.accent, QColor(0xFF06B6D4), QColor(0xFF10B981), QColor(0xFFF59E0B), t.accent};
    for (int i = 0; i < 5; ++i)
        sweep.setColorAt(i / 4.0, ring[i]);
    p.setPen(Qt::NoPen);
    p.setBrush(sweep);
    p.drawEllipse(c, outer, outer);
    QRadialGradient fill(c, inner);
    fill.setColorAt(0, KeltoTokens::blendOver(t.accent, 0.18, t.bg));
    fill.setColorAt(1, t.bg);
    p.setBrush(fill);
    p.drawEllipse(c, inner, inner);

    // The text stops shrinking at 0.8 and growing at 1.0, while the disc follows m_s freely.
    const double k = std::clamp(m_s, 0.8, 1.0);
    const double face = this->face();
    if (face < 1) {
        p.save();
        // setOpacity() replaces the painter's value instead of multiplying it, so the overall
        // opacity is included again. With the face at 0.25 the words show at 0.75 and the avatar
        // at 0.25 of m_opacity.
        p.setOpacity(m_opacity * (1 - face));
        QFont small = ui::textFont(11 * k);
        small.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        const QFont big = ui::textFont(27 * k, QFont::ExtraBold);
        const double bigHeight = 27 * k * 1.05;
        const double smallHeight = QFontMetricsF(small).height();
        // The two lines are centred on the disc as one block.
        const double top = c.y() - (smallHeight + bigHeight) / 2;
        p.setFont(small);
        p.setPen(t.textSecondary);
        p.drawText(QRectF(c.x() - inner, top, 2 * inner, smallHeight), Qt::AlignCenter,
                   QStringLiteral("Your life"));
        const QRectF bigBox(c.x() - inner, top + smallHeight, 2 * inner, bigHeight);
        QLinearGradient ink(QPointF(c.x() - 30 * k, 0), QPointF(c.x() + 30 * k, 0));
        ink.setColorAt(0, t.accent);
        ink.setColorAt(1, QColor(0xFF06B6D4));
        p.setPen(QPen(QBrush(ink), 1));
        p.setFont(big);
        p.drawText(bigBox, Qt::AlignCenter, QStringLiteral("360°"));
        p.restore();
    }
    if (face > 0) {
        // Rendered on the first frame that shows the avatar, then reused for the rest of the fade.
        if (m_avatarPicture.isNull()) {
            // Only the round avatar itself, on a clear picture: no window background behind it.
            const qreal dpr = devicePixelRatioF();
            m_avatarPicture = QPixmap(m_avatar->size() * dpr);
            m_avatarPicture.setDevicePixelRatio(dpr);
            m_avatarPicture.fill(Qt::transparent);
            m_avatar->render(&m_avatarPicture, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        p.save();
        p.setOpacity(m_opacity * face);
        const QSizeF size = m_avatarPicture.deviceIndependentSize();
        p.drawPixmap(QRectF(c - QPointF(size.width() / 2, size.height() / 2), size), m_avatarPicture,
                     QRectF(m_avatarPicture.rect()));
        p.restore();
    }

    // The pills, centred and wrapping, on a backdrop.
    const auto pills = summaryPills(m_summary);
    // Starting at -6 cancels the gap added after the last pill: widths 80 and 100 give -6 + 86 +
    // 106 = 186, which is 80 + 6 + 100.
    double rowWidth = -6;
    for (const auto& pill : pills)
        rowWidth += Pill::sizeFor(pill.first).width() + 6;
    const double pillHeight = Pill::sizeFor(QStringLiteral("0")).height();
    const double available = 300 * m_s - 12;
    const bool oneRow = rowWidth <= available;
    const double boxWidth = (oneRow ? rowWidth : available) + 12;
    // In the wrapped case each pill gets its own row, and the single 4 is the gap between two
    // rows. A third pill would need a further gap here.
    const double boxHeight = (oneRow ? pillHeight : pills.size() * pillHeight + 4) + 12;
    const QRectF box(c.x() - boxWidth / 2, m_margin + heroDisc(m_s) + 8 * m_s, boxWidth, boxHeight);
    backdrop(p, box);
    double x = c.x() - rowWidth / 2;
    double y = box.top() + 6;
    for (const auto& pill : pills) {
        const QSizeF size = Pill::sizeFor(pill.first);
        // On separate rows each pill is centred by its own width.
        if (!oneRow) x = c.x() - size.width() / 2;
        Pill::paint(p, QRectF(QPointF(x, y), size), pill.first, pill.second);
        if (oneRow)
            x += size.width() + 6;
        else
            y += pillHeight + 4;
    }
}

// --- Hub --------------------------------------------------------------------------------------

Hub::Hub(const Area& area, double s, QWidget* parent)
    : OrbitItem(parent, 500) {
    setObjectName(QStringLiteral("hub"));
    set(area, s);
}

void Hub::set(const Area& area, double s) {
    m_area = area;
    m_s = s;
    setTip(QStringLiteral("%1: %2 of %3 with records — tap to list them")
               .arg(area.title)
               .arg(area.lit())
               .arg(area.total()));
    setAccessibleName(area.title);
    setProperty("areaId", area.id);
    invalidate();
}

void Hub::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    invalidate();
}

// Uses the same font sizes, clamp and gaps as paintItem(); if they drift apart, the labels no
// longer fit the box that was reserved for them.
double Hub::heightFor(double s) const {
    const double k2 = std::clamp(s, 0.85, 1.0);
    return 62 * s + 4 * s + 12 + QFontMetricsF(ui::textFont(12 * k2, QFont::Bold)).height() +
           QFontMetricsF(ui::textFont(10.5 * k2, QFont::Medium)).height();
}

QPointF Hub::circleCenter() const {
    // The entry scales the hub about the middle of its whole box.
    const QPointF boxCenter(m_margin + m_logical.width() / 2, m_margin + m_logical.height() / 2);
    // For a 140 by 110 box at m_s = 1 and no margin, the circle is at (70, 31) and the box centre
    // at (70, 55). At half entry the circle comes to (70, 43), matching the transform in
    // paintItem().
    const QPointF circle(m_margin + 70 * m_s, m_margin + 31 * m_s);
    return boxCenter + (circle - boxCenter) * m_entry;
}

double Hub::circleRadius() const {
    return 31 * m_s * m_entry;
}

void Hub::paintItem(QPainter& p) {
    if (m_entry <= 0) return;
    const KeltoTokens& t = tokens();
    const QColor c = m_area.color;
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF boxCenter(m_margin + m_logical.width() / 2, m_margin + m_logical.height() / 2);
    p.translate(boxCenter);
    p.scale(m_entry, m_entry);
    p.translate(-boxCenter);

    // From here on sizes are unscaled, because the painter already applies the entry. Using
    // circleRadius() or circleCenter() would apply it twice.
    const double r = 31 * m_s;
    const QPointF center(m_margin + 70 * m_s, m_margin + r);
    halo(p, center, r, c, m_selected ? 0.55 : 0.28, m_selected ? hubGlowPicked : hubGlow);
    // The disc hides the lines that end at its centre.
    p.setPen(Qt::NoPen);
    p.setBrush(t.bg);
    p.drawEllipse(center, r, r);
    QRadialGradient fill(center, r);
    fill.setColorAt(0, at(c, m_selected ? 0.55 : 0.38));
    fill.setColorAt(1, at(c, m_selected ? 0.25 : 0.14));
    const double border = m_selected ? 3 : 1.6;
    p.setBrush(fill);
    p.setPen(QPen(c, border));
    // A pen straddles its path, so the radius shrinks by half the border: with r = 31 and a border
    // of 3 the stroke covers 28 to 31 and ends on the edge.
    p.drawEllipse(center, r - border / 2, r - border / 2);
    if (m_selected) {
        // A second ring around the chosen area, so it stands out among the lit ones.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(at(c, 0.45), 2));
        p.drawEllipse(center, r + 5, r + 5);
    }
    drawEmoji(p, center, m_area.icon, 22 * std::clamp(m_s, 0.8, 1.0), 1);

    const double k2 = std::clamp(m_s, 0.85, 1.0);
    const QFont titleFont = ui::textFont(12 * k2, QFont::Bold);
    const QFont stateFont = ui::textFont(10.5 * k2, QFont::Medium);
    const double maxText = 140 * m_s - 12;
    const QString title = elided(m_area.title, titleFont, maxText);
    const QString state = areaState(m_area);
    // The title is already cut to maxText but the state is measured in full, so its width is
    // limited in the box below and its text is elided when drawn.
    const double textWidth = std::max(QFontMetricsF(titleFont).horizontalAdvance(title),
                                      QFontMetricsF(stateFont).horizontalAdvance(state));
    const double titleHeight = QFontMetricsF(titleFont).height();
    const double stateHeight = QFontMetricsF(stateFont).height();
    const QRectF box(center.x() - std::min(textWidth, maxText) / 2 - 6, center.y() + r + 4 * m_s,
                     std::min(textWidth, maxText) + 12, titleHeight + stateHeight + 12);
    backdrop(p, box);
    p.setFont(titleFont);
    p.setPen(t.text);
    p.drawText(QRectF(box.left(), box.top() + 6, box.width(), titleHeight), Qt::AlignCenter, title);
    p.setFont(stateFont);
    p.setPen(areaNeedsYou(m_area) ? t.danger : t.textMuted);
    p.drawText(QRectF(box.left(), box.top() + 6 + titleHeight, box.width(), stateHeight), Qt::AlignCenter,
               elided(state, stateFont, maxText));
}

// --- Satellite --------------------------------------------------------------------------------

Satellite::Satellite(const Section& section, const QColor& color, double s, QWidget* parent)
    : OrbitItem(parent, 250)
    , m_grow(fader(this, 140)) {
    setObjectName(QStringLiteral("satellite"));
    set(section, color, s);
}

void Satellite::set(const Section& section, const QColor& color, double s) {
    m_section = section;
    m_color = color;
    m_s = s;
    // The tip carries markup, so the texts are escaped. Both go into one arg() call, so a "%2"
    // inside the title is not taken for a placeholder.
    setTip(QStringLiteral("<b>%1</b><br>%2")
               .arg(section.title().toHtmlEscaped(), section.line().toHtmlEscaped()));
    setAccessibleName(section.title());
    setProperty("sectionId", section.id());
    invalidate();
}

// Feeds both the painting and circleRadius(), so the circle that takes the pointer grows too, from
// 21 to 24.78 at m_s = 1. A pointer on the edge therefore does not fall out as the animation runs.
double Satellite::hoverScale() const {
    return 1 + 0.18 * valueOf(m_grow);
}

void Satellite::hoverChanged() {
    runTo(m_grow, hovered());
}

QPointF Satellite::circleCenter() const {
    return QPointF(m_margin + m_logical.width() / 2, m_margin + m_logical.height() / 2);
}

double Satellite::circleRadius() const {
    return 21 * m_s * m_entry * hoverScale();
}

void Satellite::paintItem(QPainter& p) {
    if (m_entry <= 0) return;
    const KeltoTokens& t = tokens();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF center = circleCenter();
    const double scale = m_entry * hoverScale();
    p.translate(center);
    // The origin is now the circle's centre, so everything below is placed around (0, 0) and grows
    // from the middle with the entry and hover scales.
    p.scale(scale, scale);
    const double r = 21 * m_s;
    const bool has = m_section.has();
    if (has) {
        p.setBrush(KeltoTokens::blendOver(m_color, 0.22, t.bg));
        p.setPen(QPen(at(m_color, 0.9), 1.5));
        p.drawEllipse(QPointF(), r - 0.75, r - 0.75);
    } else {
        p.setBrush(KeltoTokens::blendOver(t.surfaceAlt, 0.6, t.bg));
        p.setPen(QPen(t.border, 1));
        p.drawEllipse(QPointF(), r - 0.5, r - 0.5);
    }
    drawEmoji(p, QPointF(), m_section.icon(), 16 * std::clamp(m_s, 0.8, 1.0), has ? 1 : 0.5);

    // The corner holds one mark at most: a count when there are high entries, otherwise a plus
    // when the section has no records, otherwise nothing.
    if (m_section.high() >= 1) {
        const QFont font = ui::textFont(9.5, QFont::ExtraBold);
        const QString count = QString::number(m_section.high());
        // At least as wide as it is high, so a single digit sits in a circle; longer counts
        // stretch it to a capsule with 5 on either side.
        const double w = std::max(18.0, QFontMetricsF(font).horizontalAdvance(count) + 10);
        // Its top right corner sits 4 outside the circle's bounding box.
        const QRectF badge(r + 4 - w, -r - 4, w, 18);
        p.setBrush(t.danger);
        p.setPen(QPen(t.bg, 1.5));
        p.drawRoundedRect(badge, 9, 9);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, count);
    } else if (!has) {
        const QRectF mark(r + 2 - 12, -r - 2, 12, 12);
        p.drawPixmap(mark.toRect(), ui::iconPixmap(QStringLiteral("add_circle_outline"), t.textMuted, 12,
                                                   p.device()->devicePixelRatioF()));
    }
}

} // namespace life
