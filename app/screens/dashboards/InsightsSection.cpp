#include "InsightsSection.h"

#include "DashboardMath.h"
#include "SectionFrames.h"
#include "SectionReaders.h"
#include "theme/KeltoThemeX.h"
#include "ui/ThemeFollow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

using namespace dash;

namespace {

// One highlight on a tint of its tone: the icon, then the title over the body.
// The mark of a tile that has no icon: a small dot in the tile's tone, where an icon would be,
// on the title's first line.
class ToneDot : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override;
};

class InsightTile : public QWidget {
public:
    // `iconColumn`: the width every tile of the section gives its icon, so titles line up across
    // tiles; 0 when no tile has one.
    InsightTile(const InsightModel& item, bool dense, int iconColumn, QWidget* parent)
        : QWidget(parent)
        , m_tone(item.tone) {
        setObjectName(QStringLiteral("insight-tile"));
        setAccessibleName(item.title);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        auto* row = new QHBoxLayout(this);
        const int pad = dense ? 11 : 14;
        row->setContentsMargins(pad, pad, pad, pad);
        row->setSpacing(0);
        if (!item.icon.isEmpty()) {
            auto* icon = new SectionText(item.icon, 20, textOf, this);
            icon->setObjectName(QStringLiteral("insight-icon"));
            icon->setMaxLines(1);
            icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            icon->setFixedWidth(iconColumn);
            row->addWidget(icon, 0, Qt::AlignTop);
        } else if (iconColumn > 0) {
            // The icon column is kept, so that titles line up across tiles; a dot in the tile's
            // tone marks it instead of an empty slot.
            auto* dot = new ToneDot(this);
            dot->setFixedSize(iconColumn, 18);
            row->addWidget(dot, 0, Qt::AlignTop);
        }
        if (iconColumn > 0) row->addSpacing(dense ? 9 : 12);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* title = new SectionText(item.title, 14, textOf, this);
        title->setObjectName(QStringLiteral("insight-title"));
        title->setPixelSize(14, QFont::DemiBold);
        title->setLineHeight(1.3);
        if (dense) title->setMaxLines(2);
        texts->addWidget(title);
        if (!item.body.isEmpty()) {
            texts->addSpacing(3);
            auto* body = new SectionText(item.body, 13, secondaryOf, this);
            body->setObjectName(QStringLiteral("insight-body"));
            body->setLineHeight(1.35);
            if (dense) body->setMaxLines(2);
            texts->addWidget(body);
        }
        texts->addStretch(1);
        row->addLayout(texts, 1);
        ui::followTheme(this);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }
    // The width an icon text takes in a tile, at most 48.
    static int iconWidth(const QString& icon) {
        if (icon.isEmpty()) return 0;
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
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }

private:
    QString m_tone;
};

void ToneDot::paintEvent(QPaintEvent*) {
    const auto* tile = static_cast<const InsightTile*>(parentWidget());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tile->color());
    constexpr qreal side = 8;
    // Under the middle of a 20-pixel icon, level with the middle of the title's first line.
    p.drawEllipse(QRectF(10 - side / 2, height() / 2.0 - side / 2, side, side));
}

} // namespace

QList<InsightModel> InsightsSection::read(const Json& payload) {
    QList<InsightModel> out;
    for (const Json& item : readMaps(payload, "items"))
        out << InsightModel{readText(item, "tone"), readText(item, "icon"), readText(item, "title"),
                            readText(item, "body")};
    return out;
}

int InsightsSection::perRow(double width) {
    if (width >= 1000) return 4;
    if (width >= 700) return 2;
    return 1;
}

QColor InsightsSection::toneColor(const KeltoTokens& tokens, const QString& tone) {
    if (tone == QLatin1String("good")) return tokens.success;
    if (tone == QLatin1String("warn")) return tokens.warning;
    if (tone == QLatin1String("money")) return tokens.accent;
    return QColor::fromRgba(sourceBlue);
}

InsightsSection::InsightsSection(const Json& payload, QWidget* parent)
    : QWidget(parent)
    , m_insights(read(payload)) {
    setObjectName(QStringLiteral("insightsSection"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    rebuild();
}

void InsightsSection::setPayload(const Json& payload) {
    QList<InsightModel> next = read(payload);
    if (next == m_insights) return;
    m_insights = std::move(next);
    rebuild();
}

void InsightsSection::densityChanged() {
    if (m_builtDense != DashDensity::of(this)) rebuild();
}

void InsightsSection::rebuild() {
    const bool dense = DashDensity::of(this);
    m_builtDense = dense;
    delete m_empty;
    m_empty = nullptr;
    qDeleteAll(m_tiles);
    m_tiles.clear();
    if (m_insights.isEmpty()) {
        m_empty = new SectionEmpty(QStringLiteral("No highlights yet."), this);
        m_empty->show();
    }
    int iconColumn = 0;
    for (const InsightModel& item : m_insights)
        iconColumn = std::max(iconColumn, InsightTile::iconWidth(item.icon));
    for (const InsightModel& item : m_insights) {
        auto* tile = new InsightTile(item, dense, iconColumn, this);
        tile->show();
        m_tiles << tile;
    }
    place();
    updateGeometry();
}

QList<QRect> InsightsSection::boxes(int width) const {
    QList<QRect> out;
    const int across = perRow(width);
    int y = 0;
    for (int first = 0; first < m_tiles.size(); first += across) {
        const int last = std::min(int(m_tiles.size()), first + across);
        // A short last row shares the whole width, so it leaves no hole at its end.
        const int inRow = last - first;
        const double tileWidth = std::max(0.0, (width - gap * (inRow - 1)) / double(inRow));
        int rowHeight = 0;
        for (int i = first; i < last; ++i)
            rowHeight = std::max(rowHeight, m_tiles[i]->heightForWidth(int(tileWidth)));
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
    return bottom;
}

QSize InsightsSection::sizeHint() const {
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
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles[i]->setGeometry(rects[i]);
}

void InsightsSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}
