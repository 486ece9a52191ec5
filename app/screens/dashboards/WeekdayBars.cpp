/*
 * Shows counts as a row of bars, each with its number above and its label below, and one of them
 * highlighted. setData passes changed data to rebuild(), which works out the heights, fills one
 * column per label and ends in restyle() for the text colours. A theme change runs restyle()
 * alone, as heights and texts do not depend on the theme. The labels decide how many columns there
 * are; counts and tooltips may be shorter.
 */
#include "WeekdayBars.h"

#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/InertText.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

// One bar: the column's width less the inset on each side, top corners rounded.
class Bar : public QWidget {
public:
    explicit Bar(QWidget* parent)
        : QWidget(parent) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void set(bool lit, double height) {
        m_lit = lit;
        setFixedHeight(int(std::round(height)));
        // A bar can change its highlight and keep its height, and then the resize alone would not
        // repaint it.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        QColor fill = t.accent;
        if (!m_lit) fill.setAlphaF(0.3f);
        const QRectF bar = QRectF(rect()).adjusted(WeekdayBars::barInset, 0, -WeekdayBars::barInset, 0);
        if (bar.width() <= 0 || bar.height() <= 0) return;
        // The radius is held to half the width and to the full height, so the corners of a narrow
        // or low bar neither overlap nor reach below its foot.
        const double r = std::min({WeekdayBars::radius, bar.width() / 2, bar.height()});
        QPainterPath path;
        // The outline starts and ends at the foot, whose corners stay square; the two curves use
        // the top corners as control points.
        path.moveTo(bar.bottomLeft());
        path.lineTo(bar.left(), bar.top() + r);
        path.quadTo(bar.topLeft(), QPointF(bar.left() + r, bar.top()));
        path.lineTo(bar.right() - r, bar.top());
        path.quadTo(bar.topRight(), QPointF(bar.right(), bar.top() + r));
        path.lineTo(bar.bottomRight());
        path.closeSubpath();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(path, fill);
    }

private:
    bool m_lit = false;
};

// One weekday: its count, its bar and its label, stacked from the bottom.
class Column : public QWidget {
public:
    Column(int index, QWidget* parent)
        : QWidget(parent)
        , m_count(new ui::PlainLabel(this))
        , m_bar(new Bar(this))
        , m_label(new ui::PlainLabel(QString(), this)) {
        setObjectName(QStringLiteral("weekday_%1").arg(index));
        auto* stack = new QVBoxLayout(this);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        // The stretch takes the spare height above the count, so a shorter bar sinks to the foot
        // of the column with its count just over it.
        stack->addStretch(1);
        m_count->setObjectName(QStringLiteral("count"));
        m_count->setFont(ui::textFont(11, QFont::DemiBold));
        m_count->setAlignment(Qt::AlignHCenter);
        // The count's width is ignored as well, so a long number cannot widen its column.
        m_count->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        stack->addWidget(m_count);
        stack->addSpacing(4);
        stack->addWidget(m_bar);
        stack->addSpacing(6);
        m_label->setObjectName(QStringLiteral("label"));
        m_label->setAlignment(Qt::AlignHCenter);
        // Equal columns whatever the labels say.
        m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        stack->addWidget(m_label);
    }

    void set(const QString& count, const QString& label, const QString& tooltip, bool lit, double height) {
        setToolTip(ui::plainTip(tooltip));
        m_count->setText(count);
        m_bar->set(lit, height);
        m_label->setText(label);
        m_label->setFont(ui::textFont(11, lit ? QFont::Bold : QFont::Medium));
    }

private:
    QLabel* m_count;
    Bar* m_bar;
    ui::PlainLabel* m_label;
};

} // namespace

WeekdayBars::WeekdayBars(QWidget* parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_columns(m_row) {
    setObjectName(QStringLiteral("weekdayBars"));
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    ui::followTheme(this, &WeekdayBars::restyle);
}

void WeekdayBars::setData(const Data& data, double maxHeight) {
    if (data == m_data && maxHeight == m_maxHeight) return;
    m_data = data;
    m_maxHeight = maxHeight;
    rebuild();
}

// Every bar has at least 4 pixels, and the rest of the height is shared in proportion to the
// largest count. With a height of 84, count 3 of a largest 6 gives 4 + 3 * 80 / 6 = 44. Negative
// counts are drawn as 0, and a largest of 0 would otherwise be divided by.
double WeekdayBars::barHeight(int count, int largest, double maxHeight) {
    if (largest <= 0) return 4;
    const double top = std::max(4.0, maxHeight);
    return 4 + std::max(0, count) * (top - 4) / largest;
}

// Counts beyond the last label do not affect the scale: counts 2, 4, 9 with two labels have a
// largest of 4, so a height of 84 gives 44 and 84. A label without a count gets the lowest bar.
QList<double> WeekdayBars::barHeights(const Data& data, double maxHeight) {
    int largest = 0;
    for (qsizetype i = 0; i < std::min(data.counts.size(), data.labels.size()); ++i)
        largest = std::max(largest, data.counts[i]);
    QList<double> out;
    for (int i = 0; i < data.labels.size(); ++i)
        out.append(barHeight(data.counts.value(i), largest, maxHeight));
    return out;
}

// Falls back to the label where there is no tooltip, and to an empty text for an index without a
// label.
QString WeekdayBars::tooltipFor(const Data& data, int index) {
    if (index >= 0 && index < data.tooltips.size()) return data.tooltips[index];
    return data.labels.value(index);
}

void WeekdayBars::rebuild() {
    const QList<double> heights = barHeights(m_data, m_maxHeight);
    // The keys are the column indexes as text, and both functions turn them back into numbers to
    // find their data.
    m_columns.syncFill(
        KeyedRows::indexKeys(m_data.labels.size()),
        [this](const QString& key) { return new Column(key.toInt(), this); },
        [&](Column* column, const QString& key) {
            const int i = key.toInt();
            // A missing count leaves the number blank, which tells it from a real 0 although both
            // bars are 4 high.
            column->set(i < m_data.counts.size() ? QString::number(m_data.counts[i]) : QString(),
                        m_data.labels[i], tooltipFor(m_data, i), i == m_data.highlight, heights[i]);
        });
    // Equal stretches, with label widths ignored, keep the columns equally wide.
    for (int i = 0; i < m_row->count(); ++i)
        m_row->setStretch(i, 1);
    // Columns made just now have no text colour yet, so this comes after the fill.
    restyle();
}

void WeekdayBars::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    for (int i = 0; i < m_row->count(); ++i) {
        // The position in the row is taken as the weekday's index, and every item must hold a
        // widget; a spacer in m_row would break both.
        QWidget* column = m_row->itemAt(i)->widget();
        const QColor ink = i == m_data.highlight ? t.accent : t.textMuted;
        for (auto* label : column->findChildren<QLabel*>())
            ui::setTextColor(label, ink);
        // The bar reads the accent colour while painting, so repainting the column is enough to
        // recolour it.
        column->update();
    }
}
