/*
 * Builds and paints the section cards, the panel that holds them, and the header and area lists of
 * the compact layout. Content flows down through set(): Panel and CompactArea pass sections to a
 * CardGrid, which keeps a SectionCard for each and places them by hand. Taps travel back up as
 * callbacks, from a card's onTap to the grid's `open` with the section's id. Label colours are
 * read from the theme tokens in set(), painted ones at each paint.
 */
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
    // Lets moves without a button arrive, so the hover can follow the pointer between card and
    // shadow margin.
    setMouseTracking(true);
    ui::followTheme(this);
    set(section, color);
}

void SectionCard::set(const Section& section, const QColor& color) {
    m_section = section;
    m_color = color;
    setProperty("sectionId", section.id());
    setAccessibleName(section.title());
    update();
}

double SectionCard::lift() const {
    return valueOf(m_lift);
}

// The widget is larger than the visible card by the `shadow` margins. Hover, press and release all
// test against this rectangle, so the margin reacts to nothing; CardGrid::place() adds the same
// margins.
QRectF SectionCard::card() const {
    return QRectF(rect()).marginsRemoved(shadow);
}

void SectionCard::setHover(bool hover) {
    // Needed beyond saving work: every mouse move lands here, and runTo() on a finished fade would
    // play it again from the start.
    if (hover == m_hover) return;
    m_hover = hover;
    setCursor(hover ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Puts the lifted card over its siblings, whose margins could otherwise cover its shadow.
    if (hover) raise();
    runTo(m_lift, hover);
    update();
}

bool SectionCard::event(QEvent* event) {
    // Hide counts as leaving too, so a card hidden under the pointer does not come back lifted.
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
    // A tap needs the left button pressed and released on the card; sliding off before the release
    // cancels it.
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
    // Lifts the drawing only, by 3% of the height (3 for a card 100 high); hit tests keep using
    // the unmoved card().
    box.translate(0, -0.03 * box.height() * a);
    if (a > 0) {
        // The shadow: 6 down, spread over 16 by a few widening, fading layers.
        p.setPen(Qt::NoPen);
        // Widest first: the layers reach 8, 6, 4 and 2 beyond the card, each at 0.18 / 4 = 0.045
        // when fully lifted. Near the card all four overlap and add up to about 0.17, while the
        // outer ring has just one. The corner radius grows with the reach so the curves stay
        // parallel.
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
    // The half-unit inset keeps the 1-wide border inside the box instead of across its edge.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    if (m_pressed) {
        p.setBrush(at(m_color, 0.08));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(box, 14, 14);
    }

    // 14 of padding plus the radius of 18. The circle is drawn at 17.5, as half the pen's width
    // adds the rest.
    const QPointF disc(box.left() + 14 + 18, box.top() + 14 + 18);
    p.setBrush(at(m_color, 0.16));
    p.setPen(QPen(at(m_color, 0.5), 1));
    p.drawEllipse(disc, 17.5, 17.5);
    drawEmoji(p, disc, m_section.icon(), 17, 1);

    // Past the padding, the 36-wide disc and a gap of 10, so 60 in from the card's edge; a card
    // 200 wide leaves 200 - 14 - 60 = 126 for text.
    const double left = box.left() + 14 + 36 + 10;
    const double width = box.right() - 14 - left;
    QString pill;
    QColor pillColor;
    // Only one pill is shown and `high` wins: 2 high with 5 actions shows 2 in the danger colour.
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
    // The pill's room is taken off before eliding, so title, gap and pill together stay within
    // `width`: 126 with a pill 24 wide leaves 96.
    const double titleWidth = pill.isEmpty() ? width : width - pillSize.width() - 6;
    const QString title = elided(m_section.title(), titleFont, titleWidth);
    p.setFont(titleFont);
    p.setPen(t.text);
    const QRectF titleBox(left, box.top() + 12, titleWidth, titleHeight);
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, title);
    if (!pill.isEmpty()) {
        // Measured on the elided title, so the pill follows the text instead of standing at the
        // right edge.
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
    // The limits are inclusive: 640 gives 3 columns, 639 gives 2, 399 gives 1.
    return width >= 640 ? 3 : width >= 400 ? 2 : 1;
}

int compactColumns(int width) {
    return width >= 360 ? 2 : 1;
}

CardGrid::CardGrid(int gap, std::function<int(int)> columnsFor, std::function<void(const QString&)> open,
                   QWidget* parent)
    : QWidget(parent)
    , m_gap(gap)
    , m_columnsFor(std::move(columnsFor))
    , m_open(std::move(open))
    , m_cards(this) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes a parent layout ask heightForWidth(), as the height depends on how many columns fit.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CardGrid::setSections(const QList<Section>& sections,
                           const std::function<QColor(const Section&)>& colorOf) {
    QStringList ids;
    for (const Section& section : sections)
        ids << section.id();
    // `keys` runs parallel to `ids`, since both callbacks find a section through the index of its
    // key. Repeated ids need distinct keys here, as indexOf() stops at the first match.
    const QStringList keys = KeyedRows::uniqueKeys(ids);
    m_cards.syncFill(
        keys,
        [&](const QString& key) {
            auto* card = new SectionCard(Section{}, QColor(), this);
            // The id is copied into the callback because `ids` and `keys` end with this call,
            // while the card lives on.
            card->onTap = [this, id = ids[keys.indexOf(key)]] { m_open(id); };
            return card;
        },
        [&](SectionCard* card, const QString& key) {
            const Section& section = sections[keys.indexOf(key)];
            card->set(section, colorOf(section));
        });
    // A changed set of cards does not resize the grid by itself, so new ones are placed here;
    // updateGeometry() then tells the layout that the height may have changed.
    place();
    updateGeometry();
}

int CardGrid::heightForWidth(int width) const {
    const qsizetype count = m_cards.keys().size();
    // Without cards the grid takes no height, not even the shadow margins.
    if (count == 0) return 0;
    const int columns = m_columnsFor(width);
    // Rounds up: 7 cards in 3 columns give (7 + 2) / 3 = 3 rows, with two gaps between them.
    const int rows = int((count + columns - 1) / columns);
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
    // Stays fractional until toRect(), so rounding does not add up over the columns: 660 wide with
    // 3 columns and a gap of 10 gives 213.33, with the second card at 223.33.
    const double cardWidth = (width() - m_gap * (columns - 1)) / double(columns);
    const QList<SectionCard*> cards = this->cards();
    for (int i = 0; i < cards.size(); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        const QRectF card(column * (cardWidth + m_gap),
                          SectionCard::shadow.top() + row * (SectionCard::height + m_gap), cardWidth,
                          SectionCard::height);
        // The widget gets the card plus its shadow margins, which may run into the gaps;
        // SectionCard::card() takes them off again.
        cards[i]->setGeometry(card.toRect().marginsAdded(SectionCard::shadow));
    }
}

// --- Panel ------------------------------------------------------------------------------------

class ColorMark : public QWidget {
public:
    enum class Shape { bar, dot };
    ColorMark(Shape shape, QWidget* parent)
        : QWidget(parent)
        , m_shape(shape) {
        if (shape == Shape::bar)
            setFixedSize(4, 18);
        else
            setFixedSize(10, 10);
    }
    void setColor(const QColor& color) {
        if (color == m_color) return;
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        if (m_shape == Shape::bar)
            p.drawRoundedRect(rect(), 2, 2);
        else
            p.drawEllipse(rect());
    }

private:
    Shape m_shape;
    QColor m_color;
};

namespace {

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* out = new ui::PlainLabel(text, parent);
    out->setFont(font);
    // Titles from the data can hold characters such as angle brackets, which must not be read as
    // rich text.
    out->setTextFormat(Qt::PlainText);
    ui::setTextColor(out, color);
    return out;
}

} // namespace

Panel::Panel(std::function<void()> onClose, std::function<void(const QString&)> open, QWidget* parent)
    : QWidget(parent)
    , m_bar(new ColorMark(ColorMark::Shape::bar, this))
    , m_title(label(QString(), ui::textFont(16, QFont::Bold), QColor(), this))
    , m_subtitle(label(QString(), ui::textFont(12.5), QColor(), this))
    , m_grid(new CardGrid(10, panelColumns, std::move(open), this)) {
    setObjectName(QStringLiteral("lifePanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(m_bar);
    m_title->setObjectName(QStringLiteral("panelTitle"));
    header->addWidget(m_title, 1);
    auto* close = new IconButton(QStringLiteral("panelClose"), QStringLiteral("close"),
                                 QStringLiteral("Back to what needs you"), this,
                                 [](const KeltoTokens& tokens) { return tokens.textMuted; });
    close->setFixedSize(28, 28);
    close->setIconSize(QSize(18, 18));
    connect(close, &QToolButton::clicked, this, [onClose = std::move(onClose)] { onClose(); });
    header->addWidget(close);
    m_close = close;
    column->addLayout(header);
    m_subtitle->setObjectName(QStringLiteral("panelSubtitle"));
    m_subtitle->setWordWrap(true);
    // 12 is the bar's width of 4 plus the header's spacing of 8, which lines the subtitle up with
    // the title.
    m_subtitle->setContentsMargins(12, 0, 0, 0);
    column->addWidget(m_subtitle);
    column->addSpacing(6);
    column->addWidget(m_grid);
}

void Panel::set(const PanelContent& content) {
    const KeltoTokens& t = tokens();
    m_bar->setColor(content.color);
    m_title->setText(content.title);
    ui::setTextColor(m_title, t.text);
    m_close->setVisible(content.closable);
    m_subtitle->setText(content.subtitle);
    ui::setTextColor(m_subtitle, t.textSecondary);
    m_grid->setSections(content.sections, content.colorOf);
}

// --- Compact layout ---------------------------------------------------------------------------

CompactHero::CompactHero(QWidget* parent)
    : QWidget(parent)
    , m_avatar(new UserAvatar(26, std::nullopt, QString(), this))
    , m_title(label(QStringLiteral("Your life, 360°"), ui::textFont(16, QFont::Bold), QColor(), this))
    , m_pills(nullptr) {
    setObjectName(QStringLiteral("compactHero"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    column->addWidget(m_title);
    auto* pills = new QHBoxLayout;
    pills->setSpacing(6);
    pills->addStretch(1);
    m_pills = KeyedRows(pills);
    column->addLayout(pills);
    row->addLayout(column, 1);
    ui::followTheme(this);
}

void CompactHero::set(const Summary& summary) {
    // The same picture is not decoded again.
    if (!m_summary || m_summary->avatar != summary.avatar || m_summary->name != summary.name)
        m_avatar->set(summary.avatar, initialOf(summary.name));
    // Stored after the comparison above, which needs the previous summary; on the first call there
    // is none, so the avatar is set.
    m_summary = summary;
    ui::setTextColor(m_title, tokens().text);
    const QList<QPair<QString, QColor>> pills = summaryPills(summary);
    // Pills are keyed by position, so key "1" stands for the second entry, and an existing pill
    // takes on new text and colour.
    m_pills.syncFill(
        KeyedRows::indexKeys(pills.size()),
        [this](const QString&) { return new Pill(QString(), QColor(), this); },
        [&](Pill* pill, const QString& key) {
            const auto& [text, color] = pills[key.toInt()];
            pill->set(text, color);
        });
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

CompactArea::CompactArea(std::function<void(const QString&)> open, QWidget* parent)
    : QWidget(parent)
    , m_dot(new ColorMark(ColorMark::Shape::dot, this))
    , m_icon(label(QString(), QFont(), QColor(), this))
    , m_title(label(QString(), ui::textFont(14, QFont::DemiBold), QColor(), this))
    , m_state(label(QString(), ui::textFont(12, QFont::Medium), QColor(), this))
    , m_grid(new CardGrid(8, compactColumns, std::move(open), this)) {
    setObjectName(QStringLiteral("compactArea"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    // The grid starts with an empty shadow margin, so that much is taken off to leave 8 between
    // header and cards. The margin's top must not exceed 8, as a box layout treats negative
    // spacing as unset and uses the style's.
    column->setSpacing(8 - SectionCard::shadow.top());
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(m_dot);
    // The icon in the colour emoji face, which the text face would otherwise draw plain.
    QFont face = ui::textFont(14, QFont::DemiBold);
    face.setFamilies(QStringList{QLatin1String(ui::emojiFamily)} + face.families());
    m_icon->setFont(face);
    m_icon->setObjectName(QStringLiteral("areaIcon"));
    header->addWidget(m_icon);
    m_title->setObjectName(QStringLiteral("areaTitle"));
    m_title->setMinimumWidth(40);
    header->addWidget(m_title, 1);
    m_state->setObjectName(QStringLiteral("areaState"));
    header->addWidget(m_state);
    column->addLayout(header);
    column->addWidget(m_grid);
}

void CompactArea::set(const Area& area) {
    const KeltoTokens& t = tokens();
    setProperty("areaId", area.id);
    m_dot->setColor(area.color);
    m_icon->setText(area.icon);
    ui::setTextColor(m_icon, t.text);
    m_icon->setVisible(!area.icon.isEmpty());
    m_title->setText(area.title);
    ui::setTextColor(m_title, t.text);
    m_state->setText(areaState(area));
    ui::setTextColor(m_state, areaNeedsYou(area) ? t.danger : t.textMuted);
    const QColor color = area.color;
    m_grid->setSections(area.sections, [color](const Section&) { return color; });
}

// --- Pill -------------------------------------------------------------------------------------

Pill::Pill(const QString& text, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color) {
    setObjectName(QStringLiteral("pill"));
    set(text, color);
}

void Pill::set(const QString& text, const QColor& color) {
    m_text = text;
    m_color = color;
    setAccessibleName(text);
    // Comes after m_text is set, because sizeHint() measures it.
    setFixedSize(sizeHint());
    update();
}

// Uses the font paint() draws with; the two must change together or the label may stop fitting. A
// label 12.3 wide and 14 high gives 13 + 16 = 29 by 18.
QSizeF Pill::sizeFor(const QString& text) {
    const QFontMetricsF metrics(ui::textFont(11, QFont::DemiBold));
    return QSizeF(std::ceil(metrics.horizontalAdvance(text)) + 16, std::ceil(metrics.height()) + 4);
}

QSize Pill::sizeHint() const {
    return sizeFor(m_text).toSize();
}

// Takes its painter from outside so that SectionCard can draw a pill without a widget for it;
// save() and restore() keep the caller's pen, brush and font.
void Pill::paint(QPainter& p, const QRectF& rect, const QString& text, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(at(color, 0.14));
    p.setPen(QPen(at(color, 0.35), 1));
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    // Gives fully round ends until the radius reaches 20: a pill 18 high has a box of 17 and a
    // radius of 8.5.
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
