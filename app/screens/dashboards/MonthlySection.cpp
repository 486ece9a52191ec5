/*
 * Turns a payload of months into a bar chart, a scrolling row of month chips, up to two chips for
 * the best and worst month, and a closing sentence. MonthlyModel::read does the parsing and picks
 * the month to mark; build makes the widgets from the stored model alone. The chart lists and the
 * chips are filled in one pass, so an index means the same month in all of them. The constructor
 * reads the model before it calls rebuild, and setPayload hands a freshly read one to showModel
 * along with the stored one.
 */
#include "MonthlySection.h"

#include "DashboardMath.h"
#include "SectionFrames.h"
#include "SectionReaders.h"
#include "base/Clock.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/RowText.h"
#include "ui/ThemeFollow.h"
#include "ui/TintChip.h"
#include "ui/WrapLayout.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace dash;

namespace {

// A month's chip: label and change, the amount, the orders.
class MonthChip : public QWidget {
public:
    static constexpr int chipWidth = 118;

    MonthChip(const MonthChipModel& month, QWidget* parent)
        : QWidget(parent)
        , m_month(month) {
        setObjectName(QStringLiteral("month-chip"));
        setAccessibleName(month.label);
        // The height adds up the same steps that paintEvent takes with y, so a change to one needs
        // the same change in the other. A month without an order count has no third line and gets
        // a lower chip.
        setFixedSize(chipWidth, 10 + line(labelFont()) + 2 + line(amountFont()) +
                                    (month.orders ? line(ordersFont()) : 0) + 10);
        ui::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = t.surfaceAlt;
        QColor edge = Qt::transparent;
        if (m_month.selected) {
            fill = t.accent;
            fill.setAlphaF(0.12f);
            edge = t.accent;
            edge.setAlphaF(0.5f);
        }
        p.setPen(QPen(edge, 1));
        p.setBrush(fill);
        // The half-pixel inset puts the 1 px outline on pixel centres, so that its straight edges
        // stay sharp and inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

        const int left = 12;
        const int inner = width() - 24;
        int y = 10;
        // The change, at the right of the label line.
        int labelWidth = inner;
        // The change is measured first because the label gets what is left: of the 94 px inside
        // the margins, a change 30 wide leaves 94 - 34 = 60, and the label is elided there.
        if (m_month.delta) {
            const QString delta = deltaText(*m_month.delta);
            const QFont font = ui::textFont(11, QFont::DemiBold);
            const int w = QFontMetrics(font).horizontalAdvance(delta);
            const double d = finiteOr0(*m_month.delta);
            p.setFont(font);
            // More spending counts as bad here, so a rise takes the danger colour and a fall the
            // success colour; exactly 0 stays muted.
            p.setPen(d > 0   ? contrast::textTone(t, t.danger)
                     : d < 0 ? contrast::textTone(t, t.success)
                             : t.textMuted);
            p.drawText(QRect(left + inner - w, y, w, line(labelFont())), Qt::AlignRight | Qt::AlignVCenter,
                       delta);
            labelWidth -= w + 4;
        }
        p.setFont(labelFont());
        p.setPen(m_month.selected ? t.accent : t.textMuted);
        p.drawText(QRect(left, y, labelWidth, line(labelFont())), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(labelFont())
                       .elidedText(ui::rowText(m_month.label, 1, labelWidth), Qt::ElideRight, labelWidth));
        y += line(labelFont()) + 2;
        p.setFont(amountFont());
        p.setPen(t.text);
        p.drawText(QRect(left, y, inner, line(amountFont())), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(amountFont())
                       .elidedText(ui::rowText(m_month.spent, 1, inner), Qt::ElideRight, inner));
        y += line(amountFont());
        if (m_month.orders) {
            p.setFont(ordersFont());
            p.setPen(t.textMuted);
            p.drawText(QRect(left, y, inner, line(ordersFont())), Qt::AlignLeft | Qt::AlignVCenter,
                       plural(*m_month.orders, QStringLiteral("order")));
        }
    }

private:
    static QFont labelFont() { return ui::textFont(11.5, QFont::Bold); }
    static QFont amountFont() { return ui::textFont(15, QFont::Bold); }
    static QFont ordersFont() { return ui::textFont(11.5); }
    static int line(const QFont& font) { return QFontMetrics(font).height(); }

    MonthChipModel m_month;
};

} // namespace

MonthlyModel MonthlyModel::read(const Json& payload, const QDate& today) {
    MonthlyModel m;
    const QList<Json> months = readMaps(payload, "months");
    const QString current = today.toString(QStringLiteral("yyyy-MM"));
    int highlight = -1;
    for (int i = 0; i < months.size(); ++i) {
        const Json& month = months[i];
        const QString ym = readText(month, "ym");
        // The first month that matches is kept, so a repeated one later in the list does not move
        // the highlight.
        if (highlight < 0 && ym == current) highlight = i;
        const QString label = readText(month, "label");
        m.chart.labels << (label.isEmpty() ? ym : label);
        // The amount in paise comes first; if it yields no number, the text in "spent" is parsed,
        // and failing that the bar is 0. One value is appended in each case, which keeps the lists
        // in step.
        const Json* paise = at(month, "spent_paise");
        m.chart.values << paiseToRupees(paise ? *paise : Json())
                              .value_or(parseMoney(readText(month, "spent")).value_or(0));
        const QString spent = moneyText(month, "spent");
        const std::optional<qint64> orders = readInt(month, "orders");
        QStringList parts{label, spent};
        if (orders)
            parts << QString::number(*orders) +
                         (*orders == 1 ? QStringLiteral(" order") : QStringLiteral(" orders"));
        if (const QString avg = moneyText(month, "avg_order"); !avg.isEmpty())
            parts << QStringLiteral("avg ") + avg;
        if (const QString top = readText(month, "top_merchant"); !top.isEmpty())
            parts << QStringLiteral("most at ") + top;
        // Blank parts go before the join, or the tooltip would show a bare separator: a label Mar,
        // no amount and 1 order give "Mar · 1 order".
        parts.removeAll(QString());
        m.chart.tooltips << parts.join(QStringLiteral(" · "));
        m.chips << MonthChipModel{label, readNum(month, "delta_pct"), spent, orders, false};
    }
    // With no match the last month is marked. An empty list gives -1 here, which the test below
    // keeps from indexing the chips.
    if (highlight < 0) highlight = int(months.size()) - 1;
    m.chart.highlight = highlight;
    if (highlight >= 0) m.chips[highlight].selected = true;
    m.best = readText(payload, "best_month_label");
    m.worst = readText(payload, "worst_month_label");
    m.sentence = readText(payload, "sentence");
    return m;
}

MonthlySection::MonthlySection(const Json& payload, QWidget* parent)
    : DashSection(QStringLiteral("monthlySection"), parent)
    , m_model(MonthlyModel::read(payload, Clock::now().date())) {
    rebuild();
}

void MonthlySection::setPayload(const Json& payload) {
    // The date is read again for each payload, so the highlighted month can move on while the
    // section stays open.
    showModel(m_model, MonthlyModel::read(payload, Clock::now().date()));
}

QWidget* MonthlySection::build(bool dense) {
    if (m_model.empty()) {
        return new SectionEmpty(QStringLiteral("No monthly numbers yet."), this);
    }
    auto* card = new SectionCard(QMargins(16, 16, 16, 16), this);
    QVBoxLayout* c = card->content();
    auto* chart = new MonthBarChart(card);
    chart->setData(m_model.chart, dense ? 130 : 190);
    c->addWidget(chart);
    c->addWidget(
        new SectionCaption(QStringLiteral("How much you spent each month. The coloured bar is the current "
                                          "month; touch a bar for details."),
                           card));
    c->addSpacing(12);

    auto* strip = new QWidget;
    auto* chips = new QHBoxLayout(strip);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    // Stays null if no chip is selected. As the context object of the connection below, the chip
    // ends that connection when it is destroyed, so the lambda does not run with a dangling
    // pointer to it.
    QWidget* current = nullptr;
    for (const MonthChipModel& month : m_model.chips) {
        auto* chip = new MonthChip(month, strip);
        chips->addWidget(chip);
        if (month.selected) current = chip;
    }
    // The strip is widened to the viewport when there is room to spare; the stretch takes that
    // extra width, so the chips stay together at the left.
    chips->addStretch(1);
    auto* scroller = new QScrollArea(card);
    scroller->setObjectName(QStringLiteral("month-chips"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the strip here. The call also switches on the strip's
    // autoFillBackground, so turning it off has to come afterwards, or a plain fill would cover
    // the card behind the chips.
    scroller->setWidget(strip);
    scroller->viewport()->setAutoFillBackground(false);
    strip->setAutoFillBackground(false);
    // Room for the scroll bar too, so that it never covers the chips' last line. The bar is
    // polished first, so the room is that of the theme's thin bar.
    scroller->horizontalScrollBar()->ensurePolished();
    scroller->setFixedHeight(strip->sizeHint().height() +
                             scroller->horizontalScrollBar()->sizeHint().height());
    c->addWidget(scroller);
    // Whenever the strip's length or the room for it changes, the current month comes into view.
    if (current)
        connect(scroller->horizontalScrollBar(), &QScrollBar::rangeChanged, current,
                [scroller, current] { scroller->ensureWidgetVisible(current, 0, 0); });

    // Either month may be absent: the row and its spacing appear if at least one is given, and
    // each chip has its own test.
    if (!m_model.best.isEmpty() || !m_model.worst.isEmpty()) {
        c->addSpacing(10);
        auto* tones = new WrapLayout(8, 6);
        if (!m_model.best.isEmpty())
            tones->addWidget(new TintChip(QStringLiteral("Lightest month: ") + m_model.best, successOf,
                                          QStringLiteral("thumb_up_outlined"), card));
        if (!m_model.worst.isEmpty())
            tones->addWidget(new TintChip(QStringLiteral("Heaviest month: ") + m_model.worst, warningOf,
                                          QStringLiteral("local_fire_department_outlined"), card));
        c->addLayout(tones);
    }
    c->addWidget(new SectionSentence(m_model.sentence, card));
    return card;
}
