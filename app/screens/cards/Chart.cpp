/*
 * Builds a chart card's body: a fixed-height canvas with a wrapping legend under it, or a single
 * "No data" label. The constructor reads the payload into a ChartPainter that the canvas owns and
 * into legend texts. Legend and painter pick colours by position from the same list, so both must
 * skip the same series entries. The colours are fixed when the chart is built, and a new theme
 * needs a new Chart.
 */
#include "Chart.h"

#include "CardParts.h"
#include "theme/KeltoThemeX.h"
#include "ui/PlainLabel.h"
#include "ui/Texts.h"
#include "ui/WrapLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The order matters: the painter and the legend both index this list by position. The first four
// colours come from the theme, the others are the same in every theme.
QList<QColor> chartColors() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    return {t.accent,
            t.success,
            t.warning,
            t.danger,
            QColor(0xFF0EA5E9u),
            QColor(0xFFEC4899u),
            QColor(0xFF14B8A6u),
            QColor(0xFFF97316u)};
}

class Canvas : public QWidget {
public:
    Canvas(ChartPainter painter, int height, QWidget* parent)
        : QWidget(parent)
        , m_painter(std::move(painter)) {
        setObjectName(QStringLiteral("chartCanvas"));
        setFixedHeight(height);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The chart is painted once per size and kept: a card repaints whenever the list scrolls,
        // and a chart of many points is costly to draw.
        const qreal dpr = devicePixelRatioF();
        if (m_cache.isNull() || m_cache.deviceIndependentSize() != QSizeF(size()) ||
            m_cache.devicePixelRatio() != dpr) {
            // The pixmap is sized in device pixels: 300 by 220 at a ratio of 2 makes 600 by 440.
            // With the ratio set before painting, ChartPainter still works in the widget's logical
            // coordinates.
            m_cache = QPixmap((QSizeF(size()) * dpr).toSize());
            m_cache.setDevicePixelRatio(dpr);
            // A new pixmap starts with undefined content, and the card has to show through around
            // the chart.
            m_cache.fill(Qt::transparent);
            QPainter cache(&m_cache);
            m_painter.paint(cache, size());
        }
        QPainter p(this);
        p.drawPixmap(0, 0, m_cache);
    }

private:
    ChartPainter m_painter;
    QPixmap m_cache;
};

QWidget* legendEntry(const QColor& color, const QString& text, QWidget* parent) {
    auto* entry = new QWidget(parent);
    entry->setObjectName(QStringLiteral("legendEntry"));
    auto* layout = new QHBoxLayout(entry);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* swatch = new ui::PlainLabel(entry);
    QPixmap square(10, 10);
    square.fill(Qt::transparent);
    {
        // The inner block ends this painter before the pixmap is given to the label.
        QPainter p(&square);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(0, 0, 10, 10), 2, 2);
    }
    swatch->setPixmap(square);
    swatch->setFixedSize(10, 10);
    layout->addWidget(swatch, 0, Qt::AlignVCenter);
    QLabel* label = cards::textLabel(text, 12, QFont::Normal, KeltoThemeX::tokens().textSecondary, entry);
    label->setObjectName(QStringLiteral("legendText"));
    label->setWordWrap(false);
    layout->addWidget(label);
    return entry;
}

} // namespace

QString Chart::fmt(const Json& value, const QString& unit) {
    const double x = ChartPainter::valueOf(value);
    // Whole numbers as integers while they fit one; larger ones in exponent form.
    if (std::abs(x) >= 1e15) return unit + QString::number(x, 'g', 6);
    // The test looks at the unrounded value: 3 gives "3", but 3.04 gives "3.0", and 2.25 gives
    // "2.3". A value that is no number arrives here as 0.
    if (x == std::trunc(x)) return unit + QString::number(qint64(x));
    return unit + QString::number(std::round(x * 10) / 10, 'f', 1);
}

// Past the last colour the list starts over: with eight colours, index 8 takes the first again.
// The index must not be negative.
QColor Chart::colorAt(int index) {
    const QList<QColor> colors = chartColors();
    return colors[index % colors.size()];
}

QStringList Chart::legendTexts(const Json& payload) {
    return legendTexts(payload, std::numeric_limits<qsizetype>::max()).first;
}

std::pair<QStringList, qsizetype> Chart::legendTexts(const Json& payload, qsizetype limit) {
    QStringList texts;
    qsizetype total = 0;
    if (cards::textOr(payload, "type", QStringLiteral("bar")) == QLatin1String("pie")) {
        const QString unit = cards::textOr(payload, "unit");
        const Json* values = nullptr;
        // A pie takes the first series that is a map, as ChartPainter does, and ignores later
        // ones.
        for (const Json& one : cards::listAt(payload, "series")) {
            if (!one.is_object()) continue;
            values = &cards::listAt(one, "values");
            break;
        }
        const Json& labels = cards::listAt(payload, "labels");
        // The labels decide the count: labels A, B, C with values 3 and 5 give "A · 3", "B · 5"
        // and "C · 0".
        total = qsizetype(labels.size());
        for (std::size_t i = 0; i < labels.size() && qsizetype(i) < limit; ++i)
            texts << json::valueText(labels[i]) + QStringLiteral(" · ") +
                         fmt(values && i < values->size() ? (*values)[i] : Json(0), unit);
        return {texts, total};
    }
    for (const Json& one : cards::listAt(payload, "series")) {
        if (!one.is_object()) continue;
        // total goes on counting past the limit, so the caller can tell how many were left out.
        // Entries that are no maps don't count: after one series and a stray text, an unnamed map
        // becomes "Series 2" and takes the second colour.
        if (total < limit)
            texts << cards::textOr(one, "name", QStringLiteral("Series ") + QString::number(total + 1));
        ++total;
    }
    return {texts, total};
}

Chart::Chart(const Json& payload, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("chart"));
    const KeltoTokens& tokens = KeltoThemeX::tokens();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const Json& series = cards::listAt(payload, "series");
    if (std::none_of(series.begin(), series.end(), [](const Json& one) { return one.is_object(); })) {
        QLabel* none = cards::textLabel(QStringLiteral("No data"), 13, QFont::Normal, tokens.textMuted, this);
        none->setObjectName(QStringLiteral("chartEmpty"));
        layout->addWidget(none);
        return;
    }
    const bool pie = cards::textOr(payload, "type", QStringLiteral("bar")) == QLatin1String("pie");
    layout->addWidget(
        new Canvas(ChartPainter::fromPayload(payload, chartColors(), tokens.textMuted, tokens.border),
                   pie ? 200 : 220, this));
    layout->addSpacing(8);
    auto* legend = new QWidget(this);
    legend->setObjectName(QStringLiteral("chartLegend"));
    auto* flow = new WrapLayout(12, 4, legend);
    const auto [texts, total] = legendTexts(payload, maxLegendEntries);
    for (int i = 0; i < texts.size(); ++i)
        flow->addWidget(legendEntry(colorAt(i), texts[i], legend));
    // With 15 series the legend holds 12 entries and a last one saying "… 3 more".
    if (texts.size() < total) {
        QLabel* more = cards::textLabel(cards::moreText(total - texts.size()), 12, QFont::Normal,
                                        tokens.textMuted, legend);
        more->setObjectName(QStringLiteral("legendMore"));
        flow->addWidget(more);
    }
    layout->addWidget(legend);
}
