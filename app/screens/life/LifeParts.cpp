#include "LifeParts.h"

#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/ElidedLabel.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/PlainLabel.h"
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

namespace {

QColor at(QColor color, double opacity) {
    color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0) * color.alphaF()));
    return color;
}

const KeltoTokens& tokens() {
    return KeltoThemeX::tokens();
}

QVariantAnimation* fader(QWidget* owner, int ms, std::function<void()> step) {
    auto* animation = new QVariantAnimation(owner);
    animation->setDuration(ms);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner, std::move(step));
    return animation;
}

QVariantAnimation* fader(QWidget* owner, int ms) {
    return fader(owner, ms, [owner] { owner->update(); });
}

QVariantAnimation* fader(OrbitItem* owner, int ms) {
    return fader(owner, ms, [owner] { owner->invalidate(); });
}

void runTo(QVariantAnimation* animation, bool forward) {
    animation->setDirection(forward ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    if (animation->state() != QAbstractAnimation::Running) animation->start();
}

double valueOf(const QVariantAnimation* animation) {
    return animation->currentValue().toDouble();
}

// A soft halo around a circle: the toolkit has no blur, so rings of falling opacity stand in.
void halo(QPainter& p, QPointF center, double radius, const QColor& color, double opacity, double blur) {
    if (blur <= 0 || opacity <= 0) return;
    QRadialGradient gradient(center, radius + blur);
    const double inner = radius / (radius + blur);
    gradient.setColorAt(0, at(color, 0));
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

QString elided(const QString& text, const QFont& font, double width) {
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
}

// Colour emoji come from a bitmap font whose glyphs are costly to scale on every frame; each is
// drawn once per size into a picture that the painter's transform then scales.
void drawEmoji(QPainter& p, const QPointF& center, const QString& icon, double size, double opacity) {
    const double scale = std::hypot(p.transform().m11(), p.transform().m12());
    if (size * scale < 1 || icon.isEmpty()) return;
    const int pixel = std::max(1, int(std::round(size)));
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QString key =
        QStringLiteral("life-emoji:%1:%2:%3:%4").arg(icon).arg(pixel).arg(dpr).arg(tokens().text.rgba());
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        const QSize side(pixel * 3, pixel * 2);
        picture = QPixmap(side * dpr);
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        QPainter glyph(&picture);
        glyph.setFont(ui::textFont(pixel));
        glyph.setPen(tokens().text);
        ui::drawText(glyph, QRectF(QPointF(), QSizeF(side)), Qt::AlignCenter, icon);
        glyph.end();
        QPixmapCache::insert(key, picture);
    }
    p.save();
    p.setOpacity(p.opacity() * opacity);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(center.x() - pixel * 1.5, center.y() - pixel, pixel * 3, pixel * 2);
    p.drawPixmap(box, picture, QRectF(picture.rect()));
    p.restore();
}

} // namespace

bool areaNeedsYou(const Area& area) {
    return area.high() >= 1;
}

QString areaState(const Area& area) {
    if (areaNeedsYou(area)) return QString::number(area.high()) + QStringLiteral(" need you");
    return QStringLiteral("%1/%2 active").arg(area.lit()).arg(area.sections.size());
}

QString initialOf(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("Y");
    // A surrogate pair is one character.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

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
    setMouseTracking(true);
    m_tipTimer->setSingleShot(true);
    m_tipTimer->setInterval(tipDelayMs);
    connect(m_tipTimer, &QTimer::timeout, this, [this] {
        if (m_hover && !m_tip.isEmpty())
            QToolTip::showText(mapToGlobal((circleCenter() + QPointF(0, circleRadius())).toPoint()), m_tip,
                               this);
    });
}

void OrbitItem::place(const QRectF& place, double margin) {
    m_margin = margin;
    m_logical = place;
    setGeometry(place.adjusted(-margin, -margin, margin, margin).toAlignedRect());
    invalidate();
}

void OrbitItem::invalidate() {
    m_cache = QPixmap();
    update();
}

void OrbitItem::paintCached(QPainter& painter, const QRegion& region) {
    const qreal dpr = painter.device()->devicePixelRatioF();
    if (m_cache.isNull() || m_cache.devicePixelRatioF() != dpr || m_cache.size() != size() * dpr) {
        m_cache = QPixmap(size() * dpr);
        m_cache.setDevicePixelRatio(dpr);
        m_cache.fill(Qt::transparent);
        QPainter p(&m_cache);
        paintItem(p);
    }
    // One rectangle at a time: each is a straight copy, not a fill through a clip of many spans.
    painter.save();
    for (const QRect& rect : region) {
        painter.setClipRect(rect);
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
    if (event->type() == QEvent::Leave || event->type() == QEvent::Hide) setHover(false);
    if (event->type() == QEvent::Enter) setHover(over(static_cast<QEnterEvent*>(event)->position()));
    return QWidget::event(event);
}

void OrbitItem::mouseMoveEvent(QMouseEvent* event) {
    setHover(over(event->position()));
    QWidget::mouseMoveEvent(event);
}

void OrbitItem::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton && over(event->position());
    if (!m_pressed) event->ignore();
}

void OrbitItem::mouseReleaseEvent(QMouseEvent* event) {
    const bool tap = m_pressed && event->button() == Qt::LeftButton && over(event->position());
    m_pressed = false;
    if (tap && onTap) onTap();
}

// --- CenterHero -------------------------------------------------------------------------------

namespace {

double heroDisc(double s) {
    return 2 * 43 * s + 6 * s + 2 * 3.5 * s;
}

} // namespace

CenterHero::CenterHero(const Summary& summary, double s, QWidget* parent)
    : OrbitItem(parent, 200)
    , m_avatar(nullptr)
    , m_face(fader(this, 180)) {
    setObjectName(QStringLiteral("centerHero"));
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

void CenterHero::hoverChanged() {
    runTo(m_face, hovered());
}

QPointF CenterHero::circleCenter() const {
    return QPointF(m_margin + 150 * m_s, m_margin + heroDisc(m_s) / 2);
}

double CenterHero::circleRadius() const {
    return heroDisc(m_s) / 2;
}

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
    const double inner = 43 * m_s + 3 * m_s;
    const bool hover = hovered();
    halo(p, c, outer, t.accent, hover ? 0.55 : 0.35, (hover ? 36 : 28) * m_s);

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

    const double k = std::clamp(m_s, 0.8, 1.0);
    const double face = this->face();
    if (face < 1) {
        p.save();
        p.setOpacity(m_opacity * (1 - face));
        QFont small = ui::textFont(11 * k);
        small.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        const QFont big = ui::textFont(27 * k, QFont::ExtraBold);
        const double bigHeight = 27 * k * 1.05;
        const double smallHeight = QFontMetricsF(small).height();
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
    double rowWidth = -6;
    for (const auto& pill : pills)
        rowWidth += Pill::sizeFor(pill.first).width() + 6;
    const double pillHeight = Pill::sizeFor(QStringLiteral("0")).height();
    const double available = 300 * m_s - 12;
    const bool oneRow = rowWidth <= available;
    const double boxWidth = (oneRow ? rowWidth : available) + 12;
    const double boxHeight = (oneRow ? pillHeight : pills.size() * pillHeight + 4) + 12;
    const QRectF box(c.x() - boxWidth / 2, m_margin + heroDisc(m_s) + 8 * m_s, boxWidth, boxHeight);
    backdrop(p, box);
    double x = c.x() - rowWidth / 2;
    double y = box.top() + 6;
    for (const auto& pill : pills) {
        const QSizeF size = Pill::sizeFor(pill.first);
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
               .arg(area.sections.size()));
    setAccessibleName(area.title);
    setProperty("areaId", area.id);
    invalidate();
}

void Hub::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    invalidate();
}

double Hub::heightFor(double s) const {
    const double k2 = std::clamp(s, 0.85, 1.0);
    return 62 * s + 4 * s + 12 + QFontMetricsF(ui::textFont(12 * k2, QFont::Bold)).height() +
           QFontMetricsF(ui::textFont(10.5 * k2, QFont::Medium)).height();
}

QPointF Hub::circleCenter() const {
    // The entry scales the hub about the middle of its whole box.
    const QPointF boxCenter(m_margin + m_logical.width() / 2, m_margin + m_logical.height() / 2);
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

    const double r = 31 * m_s;
    const QPointF center(m_margin + 70 * m_s, m_margin + r);
    halo(p, center, r, c, m_selected ? 0.55 : 0.28, m_selected ? 22 : 12);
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
    setTip(QStringLiteral("<b>%1</b><br>%2")
               .arg(section.title().toHtmlEscaped(), section.line().toHtmlEscaped()));
    setAccessibleName(section.title());
    setProperty("sectionId", section.id());
    invalidate();
}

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

    if (m_section.high() >= 1) {
        const QFont font = ui::textFont(9.5, QFont::ExtraBold);
        const QString count = QString::number(m_section.high());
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

// --- SectionCard ------------------------------------------------------------------------------

SectionCard::SectionCard(const Section& section, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_section(section)
    , m_color(color)
    , m_lift(fader(this, 140)) {
    setObjectName(QStringLiteral("sectionCard"));
    setProperty("sectionId", section.id());
    setAccessibleName(section.title());
    setMouseTracking(true);
    ui::followTheme(this);
}

double SectionCard::lift() const {
    return valueOf(m_lift);
}

QRectF SectionCard::card() const {
    return QRectF(rect()).marginsRemoved(shadow);
}

void SectionCard::setHover(bool hover) {
    if (hover == m_hover) return;
    m_hover = hover;
    setCursor(hover ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (hover) raise();
    runTo(m_lift, hover);
    update();
}

bool SectionCard::event(QEvent* event) {
    if (event->type() == QEvent::Leave || event->type() == QEvent::Hide) setHover(false);
    if (event->type() == QEvent::Enter)
        setHover(card().contains(static_cast<QEnterEvent*>(event)->position()));
    return QWidget::event(event);
}

void SectionCard::mouseMoveEvent(QMouseEvent* event) {
    setHover(card().contains(event->position()));
}

void SectionCard::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton && card().contains(event->position());
    if (!m_pressed) event->ignore();
    update();
}

void SectionCard::mouseReleaseEvent(QMouseEvent* event) {
    const bool tap = m_pressed && event->button() == Qt::LeftButton && card().contains(event->position());
    m_pressed = false;
    update();
    if (tap && onTap) onTap();
}

void SectionCard::paintEvent(QPaintEvent*) {
    const KeltoTokens& t = tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double a = lift();
    QRectF box = card();
    box.translate(0, -0.03 * box.height() * a);
    if (a > 0) {
        // The shadow: 6 down, spread over 16 by a few widening, fading layers.
        p.setPen(Qt::NoPen);
        for (int i = 4; i >= 1; --i) {
            const double grow = 4.0 * i;
            p.setBrush(at(m_color, 0.18 * a / 4));
            p.drawRoundedRect(box.translated(0, 6).adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2),
                              14 + grow / 2, 14 + grow / 2);
        }
    }
    QLinearGradient wash(box.topLeft(), box.bottomRight());
    wash.setColorAt(0, KeltoTokens::blendOver(m_color, m_section.has() ? 0.12 : 0.04, t.bg));
    wash.setColorAt(1, t.bg);
    p.setBrush(wash);
    p.setPen(QPen(m_hover ? at(m_color, 0.7) : t.border, 1));
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    if (m_pressed) {
        p.setBrush(at(m_color, 0.08));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(box, 14, 14);
    }

    const QPointF disc(box.left() + 14 + 18, box.top() + 14 + 18);
    p.setBrush(at(m_color, 0.16));
    p.setPen(QPen(at(m_color, 0.5), 1));
    p.drawEllipse(disc, 17.5, 17.5);
    drawEmoji(p, disc, m_section.icon(), 17, 1);

    const double left = box.left() + 14 + 36 + 10;
    const double width = box.right() - 14 - left;
    QString pill;
    QColor pillColor;
    if (m_section.high() > 0) {
        pill = QString::number(m_section.high());
        pillColor = t.danger;
    } else if (m_section.actions() > 0) {
        pill = QString::number(m_section.actions());
        pillColor = t.warning;
    }
    const QSizeF pillSize = pill.isEmpty() ? QSizeF() : Pill::sizeFor(pill);
    const QFont titleFont = ui::textFont(13.5, QFont::DemiBold);
    const double titleHeight = QFontMetricsF(titleFont).height();
    const double titleWidth = pill.isEmpty() ? width : width - pillSize.width() - 6;
    const QString title = elided(m_section.title(), titleFont, titleWidth);
    p.setFont(titleFont);
    p.setPen(t.text);
    const QRectF titleBox(left, box.top() + 12, titleWidth, titleHeight);
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, title);
    if (!pill.isEmpty()) {
        const double x = left + QFontMetricsF(titleFont).horizontalAdvance(title) + 6;
        Pill::paint(p, QRectF(QPointF(x, titleBox.center().y() - pillSize.height() / 2), pillSize), pill,
                    pillColor);
    }
    const QFont lineFont = ui::textFont(12);
    const double lineHeight = 12 * 1.35;
    p.setFont(lineFont);
    p.setPen(t.textSecondary);
    const QStringList lines = ElidedLabel::linesFor(m_section.line(), lineFont, int(width), 2);
    double y = titleBox.bottom() + 3;
    for (const QString& line : lines) {
        p.drawText(QRectF(left, y, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

// --- CardGrid ---------------------------------------------------------------------------------

int panelColumns(int width) {
    return width >= 640 ? 3 : width >= 400 ? 2 : 1;
}

int compactColumns(int width) {
    return width >= 360 ? 2 : 1;
}

CardGrid::CardGrid(int gap, std::function<int(int)> columnsFor, QWidget* parent)
    : QWidget(parent)
    , m_gap(gap)
    , m_columnsFor(std::move(columnsFor)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CardGrid::setCards(const QList<SectionCard*>& cards) {
    qDeleteAll(m_cards);
    m_cards = cards;
    for (SectionCard* card : m_cards) {
        card->setParent(this);
        card->show();
    }
    place();
    updateGeometry();
}

int CardGrid::heightForWidth(int width) const {
    if (m_cards.isEmpty()) return 0;
    const int columns = m_columnsFor(width);
    const int rows = int((m_cards.size() + columns - 1) / columns);
    return SectionCard::shadow.top() + rows * SectionCard::height + (rows - 1) * m_gap +
           SectionCard::shadow.bottom();
}

QSize CardGrid::sizeHint() const {
    return QSize(400, heightForWidth(400));
}

void CardGrid::resizeEvent(QResizeEvent*) {
    place();
}

void CardGrid::place() {
    const int columns = m_columnsFor(width());
    const double cardWidth = (width() - m_gap * (columns - 1)) / double(columns);
    for (int i = 0; i < m_cards.size(); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        const QRectF card(column * (cardWidth + m_gap),
                          SectionCard::shadow.top() + row * (SectionCard::height + m_gap), cardWidth,
                          SectionCard::height);
        m_cards[i]->setGeometry(card.toRect().marginsAdded(SectionCard::shadow));
    }
}

// --- Panel ------------------------------------------------------------------------------------

namespace {

class Bar : public QWidget {
public:
    Bar(const QColor& color, QWidget* parent)
        : QWidget(parent)
        , m_color(color) {
        setFixedSize(4, 18);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawRoundedRect(rect(), 2, 2);
    }

private:
    QColor m_color;
};

QList<SectionCard*> cardsOf(const QList<Section>& sections,
                            const std::function<QColor(const Section&)>& colorOf,
                            const std::function<void(const QString&)>& open) {
    QList<SectionCard*> out;
    for (const Section& section : sections) {
        auto* card = new SectionCard(section, colorOf(section));
        const QString id = section.id();
        card->onTap = [open, id] { open(id); };
        out.append(card);
    }
    return out;
}

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* out = new ui::PlainLabel(text, parent);
    out->setFont(font);
    out->setTextFormat(Qt::PlainText);
    ui::setTextColor(out, color);
    return out;
}

} // namespace

Panel::Panel(const QString& title, const QString& subtitle, const QColor& color,
             const QList<Section>& sections, const std::function<QColor(const Section&)>& colorOf,
             std::function<void()> onClose, std::function<void(const QString&)> open, QWidget* parent)
    : QWidget(parent)
    , m_grid(new CardGrid(10, panelColumns, this)) {
    setObjectName(QStringLiteral("lifePanel"));
    const KeltoTokens& t = tokens();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new Bar(color, this));
    QLabel* heading = label(title, ui::textFont(16, QFont::Bold), t.text, this);
    heading->setObjectName(QStringLiteral("panelTitle"));
    header->addWidget(heading, 1);
    if (onClose) {
        auto* close = new IconButton(QStringLiteral("panelClose"), QStringLiteral("close"),
                                     QStringLiteral("Back to what needs you"), this,
                                     [](const KeltoTokens& tokens) { return tokens.textMuted; });
        close->setFixedSize(28, 28);
        close->setIconSize(QSize(18, 18));
        connect(close, &QToolButton::clicked, this, [onClose] { onClose(); });
        header->addWidget(close);
    }
    column->addLayout(header);
    QLabel* sub = label(subtitle, ui::textFont(12.5), t.textSecondary, this);
    sub->setObjectName(QStringLiteral("panelSubtitle"));
    sub->setWordWrap(true);
    sub->setContentsMargins(12, 0, 0, 0);
    column->addWidget(sub);
    column->addSpacing(6);
    m_grid->setCards(cardsOf(sections, colorOf, open));
    column->addWidget(m_grid);
}

// --- Compact layout ---------------------------------------------------------------------------

CompactHero::CompactHero(const Summary& summary, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("compactHero"));
    const KeltoTokens& t = tokens();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    row->addWidget(new UserAvatar(26, summary.avatar, initialOf(summary.name), this), 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    column->addWidget(label(QStringLiteral("Your life, 360°"), ui::textFont(16, QFont::Bold), t.text, this));
    auto* pills = new QHBoxLayout;
    pills->setSpacing(6);
    for (const auto& pill : summaryPills(summary))
        pills->addWidget(new Pill(pill.first, pill.second, this));
    pills->addStretch(1);
    column->addLayout(pills);
    row->addLayout(column, 1);
    ui::followTheme(this);
}

void CompactHero::paintEvent(QPaintEvent*) {
    const KeltoTokens& t = tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, at(t.accent, 0.22));
    fill.setColorAt(1, at(QColor(0xFF06B6D4), 0.1));
    p.setBrush(fill);
    p.setPen(QPen(at(t.accent, 0.35), 1));
    p.drawRoundedRect(box, 18, 18);
}

namespace {

class Dot : public QWidget {
public:
    Dot(const QColor& color, QWidget* parent)
        : QWidget(parent)
        , m_color(color) {
        setFixedSize(10, 10);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(rect());
    }

private:
    QColor m_color;
};

} // namespace

CompactArea::CompactArea(const Area& area, std::function<void(const QString&)> open, QWidget* parent)
    : QWidget(parent)
    , m_grid(new CardGrid(8, compactColumns, this)) {
    setObjectName(QStringLiteral("compactArea"));
    setProperty("areaId", area.id);
    const KeltoTokens& t = tokens();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(8 - SectionCard::shadow.top());
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new Dot(area.color, this));
    if (!area.icon.isEmpty()) {
        // The icon in the colour emoji face, which the text face would otherwise draw plain.
        QFont face = ui::textFont(14, QFont::DemiBold);
        face.setFamilies(QStringList{QLatin1String(ui::emojiFamily)} + face.families());
        QLabel* icon = label(area.icon, face, t.text, this);
        icon->setObjectName(QStringLiteral("areaIcon"));
        header->addWidget(icon);
    }
    QLabel* title = label(area.title, ui::textFont(14, QFont::DemiBold), t.text, this);
    title->setObjectName(QStringLiteral("areaTitle"));
    title->setMinimumWidth(40);
    header->addWidget(title, 1);
    QLabel* state = label(areaState(area), ui::textFont(12, QFont::Medium),
                          areaNeedsYou(area) ? t.danger : t.textMuted, this);
    state->setObjectName(QStringLiteral("areaState"));
    header->addWidget(state);
    column->addLayout(header);
    const QColor color = area.color;
    m_grid->setCards(cardsOf(
        area.sections, [color](const Section&) { return color; }, open));
    column->addWidget(m_grid);
}

// --- Pill -------------------------------------------------------------------------------------

Pill::Pill(const QString& text, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color) {
    setObjectName(QStringLiteral("pill"));
    setAccessibleName(text);
    setFixedSize(sizeHint());
}

QSizeF Pill::sizeFor(const QString& text) {
    const QFontMetricsF metrics(ui::textFont(11, QFont::DemiBold));
    return QSizeF(std::ceil(metrics.horizontalAdvance(text)) + 16, std::ceil(metrics.height()) + 4);
}

QSize Pill::sizeHint() const {
    return sizeFor(m_text).toSize();
}

void Pill::paint(QPainter& p, const QRectF& rect, const QString& text, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(at(color, 0.14));
    p.setPen(QPen(at(color, 0.35), 1));
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = std::min(20.0, box.height() / 2);
    p.drawRoundedRect(box, radius, radius);
    p.setFont(ui::textFont(11, QFont::DemiBold));
    // The label takes the colour's text shade, which reads on the pill over any card tint.
    p.setPen(contrast::textTone(tokens(), color));
    p.drawText(rect, Qt::AlignCenter, text);
    p.restore();
}

void Pill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()), m_text, m_color);
}

} // namespace life
