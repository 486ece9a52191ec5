/*
 * Shows how spending divides among shops as a donut with a legend beside or below it. The payload
 * is read into a BreakdownModel, build makes the widgets from that model, and refresh puts values,
 * colours and the selection into them. Touches on the donut and clicks on legend rows both end in
 * select, which stores the choice and refreshes, so the slice, the lit row and the centre text
 * agree. The layout of the pair depends on width and density and is checked again on each resize.
 */
#include "BreakdownSection.h"

#include "DashboardMath.h"
#include "SectionFrames.h"
#include "SectionReaders.h"
#include "ShareDonut.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/RowText.h"
#include "ui/ThemeFollow.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QPainter>
#include <cmath>

using namespace dash;

namespace {

// A legend row: dot, name, and the amount over its detail; tapping it toggles the selection.
class LegendRow : public QAbstractButton {
public:
    // The colour comes as a function rather than a value, so each paint asks for it again and
    // picks up the theme in force. The row keeps a bare pointer to its owner for this call, so it
    // must not outlive the section.
    LegendRow(const BreakdownRow& row, QColor (*color)(const BreakdownSection*, int),
              const BreakdownSection* owner, int index, QWidget* parent)
        : QAbstractButton(parent)
        , m_row(row)
        , m_color(color)
        , m_owner(owner)
        , m_index(index) {
        setObjectName(QStringLiteral("legend-row"));
        setAccessibleName(row.name);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        ui::followTheme(this);
    }
    void setLit(bool lit) {
        if (lit == m_lit) return;
        m_lit = lit;
        update();
    }
    QSize sizeHint() const override {
        // Room for the detail line is counted even when a row has none, which keeps all rows
        // equally high. The two sixes match the inset used in paintEvent.
        const int right = std::max(QFontMetrics(amountFont()).height() + QFontMetrics(detailFont()).height(),
                                   QFontMetrics(nameFont()).height());
        return {200, 6 + right + 6};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        const QColor color = m_color(m_owner, m_index);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_lit) {
            QColor fill = color;
            fill.setAlphaF(0.1f);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        const QRect inner = rect().adjusted(6, 6, -6, -6);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(inner.left(), inner.center().y() - 4.5, 10, 10));
        const QString detail = m_row.detail();
        const int rightWidth = std::max(QFontMetrics(amountFont()).horizontalAdvance(m_row.amount),
                                        QFontMetrics(detailFont()).horizontalAdvance(detail));
        // QRect's right() is the last pixel inside, so starting rightWidth before it takes a width
        // of rightWidth + 1 to end on that same pixel.
        const QRect right(inner.right() - rightWidth, inner.top(), rightWidth + 1, inner.height());
        p.setFont(amountFont());
        p.setPen(t.text);
        const int amountHeight = QFontMetrics(amountFont()).height();
        const int detailHeight = detail.isEmpty() ? 0 : QFontMetrics(detailFont()).height();
        // Amount and detail are centred as one block; without a detail its height is 0 and the
        // amount alone sits in the middle.
        const int top = right.top() + (right.height() - amountHeight - detailHeight) / 2;
        p.drawText(QRect(right.left(), top, right.width(), amountHeight), Qt::AlignRight | Qt::AlignVCenter,
                   m_row.amount);
        if (!detail.isEmpty()) {
            p.setFont(detailFont());
            p.setPen(t.textMuted);
            p.drawText(QRect(right.left(), top + amountHeight, right.width(), detailHeight),
                       Qt::AlignRight | Qt::AlignVCenter, detail);
        }
        const int nameLeft = inner.left() + 10 + 8;
        // The amount keeps its full width and the name gets what is left, less a gap of 8. In a
        // narrow row that could fall below zero, hence the lower bound.
        const int nameWidth = std::max(0, right.left() - 8 - nameLeft);
        p.setFont(nameFont());
        p.setPen(t.text);
        p.drawText(QRect(nameLeft, inner.top(), nameWidth, inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(nameFont())
                       .elidedText(ui::rowText(m_row.name, 1, nameWidth), Qt::ElideRight, nameWidth));
    }

private:
    static QFont nameFont() { return ui::textFont(13.5, QFont::Medium); }
    static QFont amountFont() { return ui::textFont(13, QFont::DemiBold); }
    static QFont detailFont() { return ui::textFont(11); }

    BreakdownRow m_row;
    QColor (*m_color)(const BreakdownSection*, int);
    const BreakdownSection* m_owner;
    int m_index;
    bool m_lit = false;
};

QColor rowColor(const BreakdownSection* section, int index) {
    const BreakdownModel& model = section->model();
    // A legend row asks with the index it was made with, so an index outside the current model
    // gets a muted colour instead of reading past the list.
    if (index < 0 || index >= model.rows.size()) return KeltoThemeX::tokens().textMuted;
    if (model.rows[index].others) {
        QColor rest = KeltoThemeX::tokens().textMuted;
        rest.setAlphaF(0.55f);
        return rest;
    }
    const QList<QColor> palette = dashPalette(KeltoThemeX::brightness());
    // Colours repeat from the start once there are more rows than palette entries. The rest row
    // never takes one, so it cannot be mistaken for a shop.
    return palette[index % palette.size()];
}

double amountOf(const Json& slice) {
    // The numeric field wins over the written amount, in the same order that read uses for a row's
    // value; with neither, the result is 0.
    const Json* paise = at(slice, "paise");
    if (const auto rupees = paiseToRupees(paise ? *paise : Json())) return *rupees;
    return parseMoney(readText(slice, "amount")).value_or(0);
}

} // namespace

QString BreakdownRow::detail() const {
    QStringList parts;
    // A share of 24.6 with one order reads "25% · 1 order"; a missing part takes its separator
    // with it.
    if (share) parts << QString::number(qint64(std::round(*share))) + '%';
    if (orders)
        parts << QString::number(*orders) +
                     (*orders == 1 ? QStringLiteral(" order") : QStringLiteral(" orders"));
    return parts.join(QStringLiteral(" · "));
}

BreakdownModel BreakdownModel::read(const Json& payload) {
    BreakdownModel m;
    const QList<Json> slices = readMaps(payload, "slices");
    // The limit applies to the named slices only; the rest row is added afterwards and can make
    // one row more.
    QList<Json> rows = slices.mid(0, BreakdownSection::maxSlices);
    QList<bool> others(rows.size(), false);
    const Json* rest = at(payload, "others");
    // A rest with no positive amount still gets a row if it states a share.
    if (rest && rest->is_object() && (amountOf(*rest) > 0 || readNum(*rest, "share_pct"))) {
        Json row = *rest;
        row["name"] = "Everything else";
        rows << row;
        others << true;
    }
    for (int i = 0; i < rows.size(); ++i) {
        const Json& slice = rows[i];
        BreakdownRow row;
        row.name = readText(slice, "name");
        row.amount = moneyText(slice, "amount");
        row.share = readNum(slice, "share_pct");
        row.orders = readInt(slice, "orders");
        row.others = others[i];
        const Json* paise = at(slice, "paise");
        const auto rupees = paiseToRupees(paise ? *paise : Json());
        const auto written = parseMoney(readText(slice, "amount"));
        if (rupees || written) m.money = true;
        // Without any money the share stands in, so the donut can still be drawn: two slices with
        // shares 60 and 40 get values 60 and 40, m.money stays false, and the centre shows a count
        // of rows instead of a sum.
        row.value = rupees ? *rupees : written ? *written : row.share.value_or(0);
        // A negative value does not lower the total.
        m.total += std::max(0.0, row.value);
        m.rows << row;
    }
    m.window = readText(payload, "window");
    m.sentence = readText(payload, "sentence");
    return m;
}

QStringList BreakdownModel::centre(std::optional<int> selected) const {
    if (selected && *selected >= 0 && *selected < rows.size()) {
        const BreakdownRow& row = rows[*selected];
        QStringList lines{row.name, row.amount};
        // The share line makes the difference between three lines and two, and centreView counts
        // them to decide whether the name may wrap.
        if (row.share)
            lines << QString::number(qint64(std::round(*row.share))) + QStringLiteral("% of the total");
        return lines;
    }
    if (money) return {rupees(total), window.isEmpty() ? QStringLiteral("in total") : window};
    return {QString::number(rows.size()), QStringLiteral("shops")};
}

QString BreakdownModel::caption() const {
    QString text = QStringLiteral("Share of your spending by shop");
    if (!window.isEmpty()) text += ' ' + window;
    return text + QStringLiteral(", from every purchase mail we have. Touch a slice or a row to see it.");
}

BreakdownSection::BreakdownSection(const Json& payload, QWidget* parent)
    : DashSection(QStringLiteral("breakdownSection"), parent)
    , m_model(BreakdownModel::read(payload)) {
    rebuild();
    // The donut holds the colours it was given: it takes those of the theme in force again.
    ui::followTheme(this, [this] { refresh(); });
}

void BreakdownSection::setPayload(const Json& payload) {
    showModel(m_model, BreakdownModel::read(payload));
}

std::optional<int> BreakdownSection::selected() const {
    // The stored index can outlast the rows it was chosen from, so it is checked against the
    // current model at every read; out of range counts as no selection.
    if (m_selected && *m_selected >= 0 && *m_selected < m_model.rows.size()) return m_selected;
    return std::nullopt;
}

void BreakdownSection::select(std::optional<int> row) {
    if (row == selected()) return;
    m_selected = row;
    refresh();
}

QList<QColor> BreakdownSection::colors() const {
    QList<QColor> out;
    for (int i = 0; i < m_model.rows.size(); ++i)
        out << rowColor(this, i);
    return out;
}

QWidget* BreakdownSection::build(bool) {
    // These are cleared before the early return for an empty model, because refresh and arrange
    // take a null pointer to mean there is nothing to update.
    m_donut = nullptr;
    m_pair = nullptr;
    m_rows.clear();
    if (m_model.rows.isEmpty()) {
        return new SectionEmpty(QStringLiteral("No spending to break down yet."), this);
    }
    auto* card = new SectionCard(QMargins(16, 16, 16, 16), this);
    m_pair = new QBoxLayout(QBoxLayout::LeftToRight);
    m_donut = new ShareDonut(card);
    m_donut->setOnTouch([this](std::optional<int> index) { select(index); });
    m_pair->addWidget(m_donut, 0, Qt::AlignCenter);
    auto* legend = new QVBoxLayout;
    legend->setSpacing(2);
    for (int i = 0; i < m_model.rows.size(); ++i) {
        auto* row = new LegendRow(m_model.rows[i], rowColor, this, i, card);
        // The selection is read at the time of the click: clicking row 2 selects it, and clicking
        // it again while it is selected clears the choice.
        connect(row, &QAbstractButton::clicked, this,
                [this, i] { select(selected() == i ? std::nullopt : std::optional<int>(i)); });
        legend->addWidget(row);
        m_rows << row;
    }
    legend->addStretch(1);
    m_pair->addLayout(legend, 1);
    card->content()->addLayout(m_pair);
    card->content()->addWidget(new SectionCaption(m_model.caption(), card));
    card->content()->addWidget(new SectionSentence(m_model.sentence, card));
    arrange();
    refresh();
    return card;
}

void BreakdownSection::refresh() {
    if (!m_donut) return;
    const bool dense = DashDensity::of(this);
    QList<double> values;
    for (const BreakdownRow& row : m_model.rows)
        values << row.value;
    const std::optional<int> chosen = selected();
    // Values and colours are both listed in model order, so one index means the same row in the
    // donut, the legend and the selection.
    m_donut->setData({values, colors(), chosen}, dense ? 150 : 200);

    m_donut->setCenter(centreView(m_model.centre(chosen), chosen.has_value(), dense ? 150 : 200));
    // The cast holds because build puts nothing but LegendRow objects in m_rows. With no selection
    // the comparison is false for every row, which unlights them all.
    for (int i = 0; i < m_rows.size(); ++i)
        static_cast<LegendRow*>(m_rows[i])->setLit(chosen == i);
}

QWidget* BreakdownSection::centreView(const QStringList& texts, bool chosen, double donutSize) {
    // Made without a parent; refresh hands it straight to the donut. The stretches at both ends
    // keep the lines in the middle of its height.
    auto* centre = new QWidget;
    centre->setObjectName(QStringLiteral("donut-centre"));
    auto* lines = new QVBoxLayout(centre);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    lines->addStretch(1);
    const int room = int(ShareDonut::centerBox(donutSize).width());
    for (int i = 0; i < texts.size(); ++i) {
        // With a selection the name and amount are both prominent, at 12.5 and 14, over a muted
        // share line at 11; without one, only the first line stands out, at 17.
        const bool lead = i == 0 || (chosen && i == 1);
        const qreal size = i == 0 ? (chosen ? 12.5 : 17) : (chosen && i == 1 ? 14 : 11);
        const QFont::Weight weight = i == 0 ? (chosen ? QFont::Bold : QFont::ExtraBold)
                                            : (chosen && i == 1 ? QFont::Bold : QFont::Normal);
        auto* text = new SectionText(texts[i], size, lead ? textOf : mutedOf, centre);
        // A line wider than the hole first gives up to a quarter of its size, then is cut with an
        // ellipsis; a chosen name may take the room of a missing share line.
        const bool wraps = chosen && i == 0 && texts.size() == 2;
        qreal fitted = size;
        // The size falls in steps of 0.5 while it is above three quarters of the start. From 17
        // the bound is 12.75, so 13 can still drop to 12.5, and there it stops even if the text is
        // still too wide. A name that may wrap keeps its full size.
        while (!wraps && fitted > size * 0.75 &&
               QFontMetrics(ui::textFont(fitted, weight)).horizontalAdvance(texts[i]) > room)
            fitted -= 0.5;
        text->setPixelSize(fitted, weight);
        text->setMaxLines(wraps ? 2 : 1);
        text->setAlignment(Qt::AlignHCenter);
        lines->addWidget(text);
    }
    lines->addStretch(1);
    return centre;
}

void BreakdownSection::arrange() {
    if (!m_pair) return;
    const bool dense = DashDensity::of(this);
    // At a width of 400 a dense section puts the legend beside the donut, while a normal one
    // stacks it below.
    const bool side = width() >= (dense ? 330 : 560);
    const auto direction = side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Resizes that keep the same shape end here and leave the layout alone.
    if (m_pair->direction() == direction && m_pair->spacing() == (side ? 20 : 14)) return;
    m_pair->setDirection(direction);
    m_pair->setSpacing(side ? 20 : 14);
    // Beside a long legend the donut stays at the top; stacked, it is centred across the width.
    m_pair->setAlignment(m_donut, side ? Qt::AlignTop : Qt::AlignHCenter);
}

void BreakdownSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}
