#include "LifePaint.h"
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

using namespace paint;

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
