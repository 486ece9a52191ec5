#include "AccountKit.h"

#include "theme/KeltoThemeX.h"
#include "ui/BusyRing.h"
#include "ui/Fonts.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"
#include "ui/Tint.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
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
    loader->setParent(this);
    // At once, not on the next turn: the new content takes the old one's place in one step.
    connect(loader, &LoaderBase::changed, this, [this] {
        if (m_loader->status().loading()) return;
        m_arrived = true;
        rebuild();
    });
    rebuild();
}

void LoadedView::rebuild() {
    QWidget* view = nullptr;
    if (m_loader->status().failed()) {
        auto* error = new SEmpty(ui::errText(*m_loader->failure()));
        error->setObjectName(QStringLiteral("loaderError"));
        view = error;
    } else {
        view = m_build();
    }
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = view;
    m_column->addWidget(view);
    view->show();
}

void LoadedView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_started) return;
    m_started = true;
    m_start();
}

// --- List dialog ----------------------------------------------------------------------------

ListDialogFrame::ListDialogFrame(const QString& name, const QString& title, const QString& emptyText,
                                 QWidget* parent)
    : QDialog(parent)
    , m_emptyText(emptyText)
    , m_spinner(new QWidget(this))
    , m_empty(new SEmpty(emptyText, this))
    , m_error(new SEmpty(QString(), this))
    , m_scroll(new QScrollArea(this)) {
    setObjectName(name);
    setWindowTitle(title);
    setModal(true);
    auto* heading = new ui::PlainLabel(title, this);
    heading->setObjectName(QStringLiteral("listDialogTitle"));
    heading->setFont(ui::textFont(18, QFont::DemiBold));

    m_spinner->setObjectName(QStringLiteral("listSpinner"));
    m_spinner->setFixedSize(contentWidth, spinnerHeight);
    auto* ringLine = new QHBoxLayout(m_spinner);
    ringLine->addWidget(new BusyRing(24, m_spinner), 0, Qt::AlignCenter);
    m_empty->setObjectName(QStringLiteral("listEmpty"));
    m_empty->setFixedWidth(contentWidth);
    m_empty->hide();
    m_error->setObjectName(QStringLiteral("listError"));
    m_error->setFixedWidth(contentWidth);
    m_error->hide();

    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("listRows"));
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 8, 0);
    m_rows->setSpacing(0);
    m_rows->addStretch();
    m_scroll->setObjectName(QStringLiteral("listScroll"));
    m_scroll->setWidget(rows);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFixedSize(contentWidth, listHeight);
    m_scroll->hide();

    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("listDone"));
    done->setAutoDefault(false);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(12);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(heading);
    column->addWidget(m_spinner);
    column->addWidget(m_empty);
    column->addWidget(m_error);
    column->addWidget(m_scroll);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(done);
    column->addLayout(buttons);
    ui::followTheme(this, [this] { restyle(); });
    restyle();
}

void ListDialogFrame::showRows(const std::vector<QWidget*>& rows) {
    while (m_rows->count() > 1) {
        QLayoutItem* item = m_rows->takeAt(0);
        if (QWidget* row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    for (QWidget* row : rows)
        m_rows->insertWidget(m_rows->count() - 1, row);
    m_spinner->hide();
    m_error->hide();
    m_empty->setVisible(rows.empty());
    m_scroll->setVisible(!rows.empty());
}

void ListDialogFrame::showError(const QString& text) {
    m_error->setText(text);
    m_spinner->hide();
    m_empty->hide();
    m_scroll->hide();
    m_error->show();
}

void ListDialogFrame::restyle() {
    const KeltoTokens& t = KeltoThemeX::tokens();
    if (auto* done = findChild<QPushButton*>(QStringLiteral("listDone")))
        ui::fillButton(done, t.accent, t.bg);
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
    return day.mid(8);
}

QSize Bars::sizeHint() const {
    return {std::max(40, int(m_days.size()) * 24), box};
}

void Bars::paintEvent(QPaintEvent*) {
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
    const double column = double(width()) / m_days.size();
    const int line = fm.height();
    const double labelTop = height() - line;
    for (qsizetype i = 0; i < m_days.size(); ++i) {
        const double left = i * column + 2;
        const double inner = std::max(1.0, column - 4);
        const double bar = std::clamp(heights[i], 0.0, 102.0);
        const double barBottom = labelTop - 4;
        const QRectF barRect(left, barBottom - bar, inner, bar);
        QPainterPath path;
        path.addRoundedRect(barRect, std::min(3.0, inner / 2), std::min(3.0, bar / 2));
        p.fillPath(path, t.accent);
        p.setPen(t.textMuted);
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
    setAccessibleName(labels.join(QStringLiteral(", ")));
    ui::followTheme(this);
}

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
    if (m_fraction <= 0) return;
    p.setClipPath(track);
    QPainterPath fill;
    fill.addRoundedRect(QRectF(0, 0, width() * m_fraction, height()), m_radius, m_radius);
    p.fillPath(fill, t.text);
}

// --- Figures --------------------------------------------------------------------------------

namespace {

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

SEmpty* loadingBox() {
    auto* box = new SEmpty(QStringLiteral("Loading…"));
    box->setObjectName(QStringLiteral("loading"));
    return box;
}

} // namespace account
