/*
 * Shows a section's highlights as tinted tiles in rows of one, two or four, depending on the
 * width, or a short note when there are none. sync() brings the tiles in line with m_insights and
 * the density, then place() sets their geometry. The section positions its children itself:
 * boxes() works out the rectangles for a width, and both place() and heightForWidth() use it, so
 * the height reported matches what is drawn. The tiles read their tone's colour when they paint.
 */
#include "InsightsSection.h"

#include "DashboardMath.h"
#include "SectionFrames.h"
#include "SectionReaders.h"
#include "theme/KeltoThemeX.h"
#include "ui/KeyedRows.h"
#include "ui/ThemeFollow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

using namespace dash;

namespace {

// One highlight on a tint of its tone: the icon, then the title over the body.
class InsightTile : public QWidget {
public:
    explicit InsightTile(QWidget* parent)
        : QWidget(parent)
        , m_row(new QHBoxLayout(this))
        , m_icon(new SectionText(QString(), 20, textOf, this))
        , m_iconGap(new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum))
        , m_title(new SectionText(QString(), 14, textOf, this))
        , m_bodyGap(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed))
        , m_body(new SectionText(QString(), 13, secondaryOf, this)) {
        setObjectName(QStringLiteral("insight-tile"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        m_row->setSpacing(0);
        m_icon->setObjectName(QStringLiteral("insight-icon"));
        m_icon->setMaxLines(1);
        m_icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_row->addWidget(m_icon, 0, Qt::AlignTop);
        m_row->addItem(m_iconGap);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        m_title->setObjectName(QStringLiteral("insight-title"));
        m_title->setPixelSize(14, QFont::DemiBold);
        m_title->setLineHeight(1.3);
        texts->addWidget(m_title);
        texts->addItem(m_bodyGap);
        m_body->setObjectName(QStringLiteral("insight-body"));
        m_body->setLineHeight(1.35);
        texts->addWidget(m_body);
        texts->addStretch(1);
        m_row->addLayout(texts, 1);
        ui::followTheme(this);
    }
    // `iconColumn`: the width every icon of the section takes, so titles after an icon line up
    // across tiles. A tile without an icon has neither the icon nor its gap.
    void set(const InsightModel& item, bool dense, int iconColumn) {
        m_tone = item.tone;
        setAccessibleName(item.title);
        const int pad = dense ? 11 : 14;
        m_row->setContentsMargins(pad, pad, pad, pad);
        m_icon->setText(item.icon);
        // iconColumn is 0 when no highlight has an icon; the label is hidden then, and its width
        // is kept at 1 or more.
        m_icon->setFixedWidth(std::max(iconColumn, 1));
        m_icon->setVisible(!item.icon.isEmpty());
        m_iconGap->changeSize(item.icon.isEmpty() ? 0 : (dense ? 9 : 12), 0, QSizePolicy::Fixed,
                              QSizePolicy::Minimum);
        m_title->setText(item.title);
        m_title->setMaxLines(dense ? 2 : 0);
        m_body->setText(item.body);
        m_body->setMaxLines(dense ? 2 : 0);
        m_body->setVisible(!item.body.isEmpty());
        m_bodyGap->changeSize(0, item.body.isEmpty() ? 0 : 3, QSizePolicy::Minimum, QSizePolicy::Fixed);
        // A spacer that changes size after it was added to a layout takes effect only once that
        // layout is invalidated.
        m_row->invalidate();
        update();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }
    // The width an icon text takes in a tile, at most 48.
    static int iconWidth(const QString& icon) {
        if (icon.isEmpty()) return 0;
        // Measured with a throwaway label of the same size, 20, as the tile's icon. The cap keeps
        // a long text sent as an icon from squeezing the titles of every tile.
        return std::min(SectionText(icon, 20, textOf).sizeHint().width(), 48);
    }
    QColor color() const { return InsightsSection::toneColor(KeltoThemeX::tokens(), m_tone); }

protected:
    void paintEvent(QPaintEvent*) override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        const QColor tone = color();
        QColor edge = tone;
        edge.setAlphaF(0.3f);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(edge, 1));
        p.setBrush(KeltoTokens::blendOver(tone, 0.12, t.bg));
        // The half pixel inset puts the middle of the 1 wide outline on pixel centres, so the edge
        // is crisp and is not clipped by the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }

private:
    QString m_tone;
    QHBoxLayout* m_row;
    SectionText* m_icon;
    QSpacerItem* m_iconGap;
    SectionText* m_title;
    QSpacerItem* m_bodyGap;
    SectionText* m_body;
};

} // namespace

QList<InsightModel> InsightsSection::read(const Json& payload) {
    QList<InsightModel> out;
    for (const Json& item : readMaps(payload, "items"))
        out << InsightModel{readText(item, "tone"), readText(item, "icon"), readText(item, "title"),
                            readText(item, "body")};
    return out;
}

int InsightsSection::perRow(double width) {
    // A width of 1000 gives 4 and 999 gives 2, while 699 gives 1; there is no row of three. The
    // result has to stay at least 1, because boxes() steps through the tiles by it.
    if (width >= 1000) return 4;
    if (width >= 700) return 2;
    return 1;
}

QColor InsightsSection::toneColor(const KeltoTokens& tokens, const QString& tone) {
    if (tone == QLatin1String("good")) return tokens.success;
    if (tone == QLatin1String("warn")) return tokens.warning;
    if (tone == QLatin1String("money")) return tokens.accent;
    // Any other tone, an empty one included, takes the blue.
    return QColor::fromRgba(sourceBlue);
}

InsightsSection::InsightsSection(const Json& payload, QWidget* parent)
    : QWidget(parent)
    , m_insights(read(payload))
    , m_tiles(this) {
    setObjectName(QStringLiteral("insightsSection"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells the parent's layout to ask heightForWidth(), since the number of rows and the wrapped
    // text depend on the width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    sync();
}

void InsightsSection::setPayload(const Json& payload) {
    QList<InsightModel> next = read(payload);
    if (next == m_insights) return;
    m_insights = std::move(next);
    sync();
}

void InsightsSection::densityChanged() {
    // The density sets paddings, gaps and line limits inside the tiles, so a flip has to fill them
    // again and not just place them.
    if (m_syncedDense != DashDensity::of(this)) sync();
}

QList<QWidget*> InsightsSection::tiles() const {
    return m_tiles.rows<QWidget>();
}

void InsightsSection::sync() {
    const bool dense = DashDensity::of(this);
    m_syncedDense = dense;
    if (m_insights.isEmpty() && !m_empty) {
        m_empty = new SectionEmpty(QStringLiteral("No highlights yet."), this);
        // A child made after its parent is on screen stays hidden until it is shown.
        m_empty->show();
    } else if (!m_insights.isEmpty() && m_empty) {
        discardLater(m_empty);
        // heightForWidth() and place() take a set pointer to mean that the note is showing, so it
        // is cleared at once and does not wait for the widget to go.
        m_empty = nullptr;
    }
    // Found before any tile is filled, as they all get the widest icon's width: icons of 18 and 24
    // give 24, and one of 60 gives 48.
    int iconColumn = 0;
    for (const InsightModel& item : m_insights)
        iconColumn = std::max(iconColumn, InsightTile::iconWidth(item.icon));
    // Tiles are kept by title, so a new set of highlights changes the tiles it has.
    QStringList titles;
    for (const InsightModel& item : m_insights)
        titles << item.title;
    // The keys run parallel to m_insights, and the filler below finds its highlight by the key's
    // index. They have to be unique, or two highlights with the same title would both get the
    // content of the first.
    const QStringList keys = KeyedRows::uniqueKeys(titles);
    m_tiles.syncFill(
        keys, [this](const QString&) { return new InsightTile(this); },
        [&](InsightTile* tile, const QString& key) {
            tile->set(m_insights[keys.indexOf(key)], dense, iconColumn);
        });
    place();
    // New texts or another number of tiles can change the height, so the parent's layout has to
    // ask for it again.
    updateGeometry();
}

QList<QRect> InsightsSection::boxes(int width) const {
    QList<QRect> out;
    const QList<QWidget*> tiles = this->tiles();
    // Five tiles at a width of 1000 make a row of four and a row of one, and that last tile is as
    // wide as the section.
    const int across = perRow(width);
    int y = 0;
    for (int first = 0; first < tiles.size(); first += across) {
        const int last = std::min(int(tiles.size()), first + across);
        // A short last row shares the whole width, so it leaves no hole at its end.
        const int inRow = last - first;
        // The gaps between the tiles come off first and the rest is shared equally. The result is
        // held at 0 for a width smaller than the gaps.
        const double tileWidth = std::max(0.0, (width - gap * (inRow - 1)) / double(inRow));
        int rowHeight = 0;
        // The height is measured at the width rounded down. The rounded edges below never make a
        // tile narrower than that, so its text does not need more lines than were counted.
        for (int i = first; i < last; ++i)
            rowHeight = std::max(rowHeight, tiles[i]->heightForWidth(int(tileWidth)));
        for (int i = first; i < last; ++i) {
            // Whole pixels from the row's left edge, so the gaps stay even.
            const int left = int(std::round((i - first) * (tileWidth + gap)));
            const int right = int(std::round((i - first) * (tileWidth + gap) + tileWidth));
            // Every tile of a row takes the row's height, so a row has no holes under short tiles.
            out << QRect(left, y, right - left, rowHeight);
        }
        y += rowHeight + gap;
    }
    return out;
}

int InsightsSection::heightForWidth(int width) const {
    if (m_empty) return m_empty->heightForWidth(width);
    int bottom = 0;
    for (const QRect& box : boxes(width))
        bottom = std::max(bottom, box.bottom() + 1);
    // QRect::bottom() is the last row of pixels inside the box, so a box at 0 with a height of 90
    // gives 89 + 1. Taking the boxes' bottoms also leaves out the gap that boxes() adds after the
    // last row.
    return bottom;
}

QSize InsightsSection::sizeHint() const {
    // Before it is laid out the section may be very narrow, and the height for such a width would
    // be far too tall, so the hint assumes at least 320.
    const int width = std::max(this->width(), 320);
    return {width, heightForWidth(width)};
}

QSize InsightsSection::minimumSizeHint() const {
    // The height follows the width; layouts ask heightForWidth for it.
    return {0, 0};
}

void InsightsSection::place() {
    if (m_empty) m_empty->setGeometry(0, 0, width(), m_empty->heightForWidth(width()));
    const QList<QRect> rects = boxes(width());
    const QList<QWidget*> tiles = this->tiles();
    for (int i = 0; i < tiles.size(); ++i)
        tiles[i]->setGeometry(rects[i]);
}

void InsightsSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new width can change the number of tiles in a row, but not what they contain, so placing
    // them is enough and sync() is not needed.
    place();
}
