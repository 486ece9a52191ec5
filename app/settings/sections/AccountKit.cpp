/*
 * Provides the building blocks of account pages: content that follows a loader, two bar charts, a
 * meter and a labelled figure. LoadedView starts loading at its first show and, on later changes,
 * swaps its single child for an error box or for what the build function returns. The charts keep
 * the numbers given at construction, scale them with the static helpers heights and fractions, and
 * read the theme tokens while painting. Stat uses real labels instead, so it has to recolour them
 * through restyle.
 */
#include "AccountKit.h"

#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace account {

// --- Loader ---------------------------------------------------------------------------------

LoadedView::LoadedView(LoaderBase* loader, std::function<void()> start, std::function<QWidget*()> build,
                       QWidget* parent)
    : QWidget(parent)
    , m_loader(loader)
    , m_start(std::move(start))
    , m_build(std::move(build))
    , m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("accountLoader"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // The view owns the loader from here on, so both end together.
    loader->setParent(this);
    // At once, not on the next turn: the new content takes the old one's place in one step.
    connect(loader, &LoaderBase::changed, this, [this] {
        // The present content stays while a load is running, so a reload does not blank the page.
        if (m_loader->status().loading()) return;
        m_arrived = true;
        rebuild();
    });
    // Gives the view content before the load has started; the build function must cope with a
    // loader that has no data yet.
    rebuild();
}

// Makes the new view before touching the old one. m_content is the only child view in the column,
// and the failure is read just when the status says failed.
void LoadedView::rebuild() {
    QWidget* view = nullptr;
    if (m_loader->status().failed()) {
        auto* error = new SEmpty(ui::errText(*m_loader->failure()));
        error->setObjectName(QStringLiteral("loaderError"));
        view = error;
    } else {
        // Must return a widget, not null: it is added and shown below. It needs no parent, as
        // addWidget gives it one.
        view = m_build();
    }
    if (m_content) {
        m_content->hide();
        // Deleted later, not here, because the change may have been set off by a button inside the
        // old content, whose handler is still running.
        m_content->deleteLater();
    }
    m_content = view;
    m_column->addWidget(view);
    view->show();
}

void LoadedView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_started) return;
    // Set before the call, so that showing the view again, even from within m_start, does not
    // start a second load.
    m_started = true;
    m_start();
}

// --- Bars -----------------------------------------------------------------------------------

Bars::Bars(QList<Day> days, QWidget* parent)
    : QWidget(parent)
    , m_days(std::move(days)) {
    setObjectName(QStringLiteral("bars"));
    setFixedHeight(box);
    setMinimumWidth(40);
    ui::followTheme(this);
}

// Scales the counts to bar heights in pixels, 2 for zero and about 100 more for the largest: 0, 5
// and 10 give 2, 52 and 102. The maximum starts at 1, so a list of zeros does not divide by zero.
QList<double> Bars::heights(const QList<double>& counts) {
    double max = 1;
    for (double n : counts)
        max = std::max(max, std::trunc(n));
    QList<double> out;
    for (double n : counts)
        out.append(100.0 * n / max + 2.0);
    return out;
}

QString Bars::dayLabel(const QString& day) {
    // Drops the first 8 characters: "2024-03-07" gives "07", and a text of 8 characters or fewer
    // gives "".
    return day.mid(8);
}

QSize Bars::sizeHint() const {
    // Asks for 24 pixels a day, and never less than the minimum width of 40.
    return {std::max(40, int(m_days.size()) * 24), box};
}

void Bars::paintEvent(QPaintEvent*) {
    // Also keeps the column width below from being divided by zero days.
    if (m_days.isEmpty()) return;
    const KeltoTokens& t = KeltoThemeX::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = ui::textFont(10);
    p.setFont(font);
    const QFontMetrics fm(font);
    QList<double> counts;
    for (const Day& day : m_days)
        counts.append(day.n);
    const QList<double> heights = Bars::heights(counts);
    // The days share the width evenly: 240 pixels for 10 days make columns of 24, each with a bar
    // of 20 between gaps of 2.
    const double column = double(width()) / m_days.size();
    const int line = fm.height();
    const double labelTop = height() - line;
    for (qsizetype i = 0; i < m_days.size(); ++i) {
        const double left = i * column + 2;
        const double inner = std::max(1.0, column - 4);
        // heights uses the whole part of the maximum, so a fractional count can come out above
        // 102; it is cut here to keep the bar in its space.
        const double bar = std::clamp(heights[i], 0.0, 102.0);
        const double barBottom = labelTop - 4;
        const QRectF barRect(left, barBottom - bar, inner, bar);
        QPainterPath path;
        // The radius is held to half the bar's size, so the 2 pixel bar of a zero gets corners of
        // 1.
        path.addRoundedRect(barRect, std::min(3.0, inner / 2), std::min(3.0, bar / 2));
        p.fillPath(path, t.accent);
        p.setPen(t.textMuted);
        // Starts from the column's edge, not the bar's, so count and day are centred over the same
        // width. The text ends 2 pixels above the bar.
        const QRectF countRect(left - 2, barRect.top() - 2 - line, column, line);
        p.drawText(countRect, Qt::AlignHCenter | Qt::AlignBottom,
                   fm.elidedText(m_days[i].nText, Qt::ElideRight, int(column)));
        p.drawText(QRectF(left - 2, labelTop, column, line), Qt::AlignHCenter | Qt::AlignTop,
                   fm.elidedText(dayLabel(m_days[i].day), Qt::ElideRight, int(column)));
    }
}

// --- HBars ----------------------------------------------------------------------------------

HBars::HBars(QList<QPair<QString, qint64>> items, QWidget* parent)
    : QWidget(parent)
    , m_items(std::move(items)) {
    setObjectName(QStringLiteral("hbars"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QStringList labels;
    for (const auto& item : m_items)
        labels << item.first;
    // The bars are painted, not child widgets, so the labels are given to assistive tools here.
    setAccessibleName(labels.join(QStringLiteral(", ")));
    ui::followTheme(this);
}

// Shares of the largest count: 0, 3 and 6 give 0, 0.5 and 1. The maximum starts at 1 to avoid
// dividing by zero, and a negative count becomes 0.
QList<double> HBars::fractions(const QList<qint64>& counts) {
    qint64 max = 1;
    for (qint64 n : counts)
        max = std::max(max, n);
    QList<double> out;
    for (qint64 n : counts)
        out.append(std::clamp(double(n) / double(max), 0.0, 1.0));
    return out;
}

QSize HBars::sizeHint() const {
    return {labelWidth + countWidth + 120, int(m_items.size()) * rowHeight};
}

QSize HBars::minimumSizeHint() const {
    return {labelWidth + countWidth + 40, int(m_items.size()) * rowHeight};
}

void HBars::paintEvent(QPaintEvent*) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = ui::textFont(13);
    p.setFont(font);
    const QFontMetrics fm(font);
    QList<qint64> counts;
    for (const auto& item : m_items)
        counts.append(item.second);
    const QList<double> fractions = HBars::fractions(counts);
    const int trackLeft = labelWidth + 10;
    // What is left between the label and count columns, with 10 pixels beside each; zero when the
    // widget is too narrow.
    const int trackWidth = std::max(0, width() - trackLeft - countWidth - 10);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const int top = int(i) * rowHeight;
        const QRect row(0, top + 4, width(), rowHeight - 8);
        p.setPen(t.text);
        p.drawText(QRect(0, row.top(), labelWidth, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(m_items[i].first, Qt::ElideRight, labelWidth));
        const QRectF track(trackLeft, row.center().y() - 3.5, trackWidth, 8);
        QPainterPath trackPath;
        trackPath.addRoundedRect(track, 3, 3);
        p.fillPath(trackPath, t.surfaceAlt);
        // A zero count shows the bare track.
        if (fractions[i] > 0) {
            QPainterPath fill;
            fill.addRoundedRect(
                QRectF(track.left(), track.top(), track.width() * fractions[i], track.height()), 3, 3);
            p.fillPath(fill, t.accent);
        }
        p.setPen(t.textSecondary);
        p.drawText(QRect(width() - countWidth, row.top(), countWidth, row.height()),
                   Qt::AlignRight | Qt::AlignVCenter, QString::number(m_items[i].second));
    }
}

// --- Meter ----------------------------------------------------------------------------------

Meter::Meter(double fraction, int height, int radius, QWidget* parent)
    : QWidget(parent)
    , m_fraction(std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0)
    , m_radius(radius) {
    setObjectName(QStringLiteral("meter"));
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui::followTheme(this);
}

void Meter::paintEvent(QPaintEvent*) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.fillPath(track, t.surfaceAlt);
    // The constructor keeps the fraction within 0 to 1 and turns NaN or infinity into 0, which
    // leaves the track empty.
    if (m_fraction <= 0) return;
    // A short fill gets smaller corners than the track, since a radius cannot exceed half its
    // width; the clip keeps it from sticking out at the track's left corners.
    p.setClipPath(track);
    QPainterPath fill;
    fill.addRoundedRect(QRectF(0, 0, width() * m_fraction, height()), m_radius, m_radius);
    p.fillPath(fill, t.text);
}

// --- Figures --------------------------------------------------------------------------------

namespace {

// A large value above its small label. It has no Q_OBJECT and stays local; callers get it as a
// plain QWidget from stat.
class Stat : public QWidget {
public:
    Stat(const QString& label, const QString& value, QWidget* parent)
        : QWidget(parent)
        , m_value(new ui::PlainLabel(value, this))
        , m_label(new ui::PlainLabel(label, this)) {
        setObjectName(QStringLiteral("stat"));
        setAccessibleName(label);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        m_value->setObjectName(QStringLiteral("statValue"));
        m_value->setFont(ui::textFont(20, QFont::Bold));
        m_value->setTextFormat(Qt::PlainText);
        m_label->setObjectName(QStringLiteral("statLabel"));
        m_label->setFont(ui::textFont(12.5));
        m_label->setTextFormat(Qt::PlainText);
        column->addWidget(m_value, 0, Qt::AlignLeft);
        column->addWidget(m_label, 0, Qt::AlignLeft);
        // A lambda is used here, as restyle is private; it runs on the live widget that is also
        // passed as the owner.
        ui::followTheme(this, [this] { restyle(); });
        restyle();
    }

private:
    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        ui::setTextColor(m_value, t.text);
        ui::setTextColor(m_label, t.textMuted);
    }
    QLabel* m_value;
    QLabel* m_label;
};

} // namespace

QWidget* stat(const QString& label, const QString& value, QWidget* parent) {
    return new Stat(label, value, parent);
}

// Has no parent: the caller must place it in a layout or return it from a LoadedView's build
// function, which does so.
SEmpty* loadingBox() {
    auto* box = new SEmpty(QStringLiteral("Loading…"));
    box->setObjectName(QStringLiteral("loading"));
    return box;
}

} // namespace account
