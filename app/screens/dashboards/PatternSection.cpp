/*
 * Shows how many orders fall on each weekday, as bars, and at each hour, as pills, with the
 * busiest of both picked out. PatternModel::read parses the payload into finished texts, counts
 * and two marked indexes, and build only lays these out. Order counts pass through one helper that
 * narrows them to int. The constructor reads the model before it calls rebuild; setPayload passes
 * the stored and the new model to showModel.
 */
#include "PatternSection.h"

#include "DashboardMath.h"
#include "SectionFrames.h"
#include "SectionReaders.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/RowText.h"
#include "ui/ThemeFollow.h"
#include "ui/WrapLayout.h"

#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

using namespace dash;

namespace {

// Counts far beyond any real number of orders are held to a size the bars can draw.
int count(const Json& map) {
    // The clamp runs in 64 bits, before the cast, so 5'000'000'000 becomes 1'000'000'000 and still
    // fits an int. A missing count is taken as 0.
    return int(std::clamp<qint64>(readInt(map, "orders").value_or(0), -1'000'000'000, 1'000'000'000));
}

// One hour with its orders; the busiest hour in the accent.
class HourPill : public QWidget {
public:
    HourPill(const QString& text, bool busiest, QWidget* parent)
        : QWidget(parent)
        , m_text(text)
        , m_busiest(busiest) {
        setObjectName(busiest ? QStringLiteral("hour-pill-busiest") : QStringLiteral("hour-pill"));
        setAccessibleName(text);
        // Set on the widget itself because sizeHint and paintEvent both measure with its font, and
        // the bold text of the busiest hour needs its own width.
        setFont(ui::textFont(12, busiest ? QFont::Bold : QFont::Medium));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        ui::followTheme(this);
    }
    QSize sizeHint() const override {
        // A text 50 wide asks for 71, which leaves 51 between the 10 px margins, one more than the
        // text needs where paintEvent elides it.
        return {10 + fontMetrics().horizontalAdvance(m_text) + 1 + 10, 6 + fontMetrics().height() + 6};
    }
    QColor ink() const {
        const KeltoTokens& t = KeltoThemeX::tokens();
        return m_busiest ? t.accent : t.textSecondary;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        QColor fill = t.surfaceAlt;
        if (m_busiest) {
            fill = t.accent;
            fill.setAlphaF(0.12f);
        }
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        p.setPen(ink());
        p.drawText(
            rect().adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter,
            fontMetrics().elidedText(ui::rowText(m_text, 1, width() - 20), Qt::ElideRight, width() - 20));
    }

private:
    QString m_text;
    bool m_busiest;
};

} // namespace

PatternModel PatternModel::read(const Json& payload) {
    PatternModel m;
    const QList<Json> weekdays = readMaps(payload, "weekdays");
    const QString peak = readText(payload, "peak_day").toLower();
    for (const Json& day : weekdays) {
        const QString label = readText(day, "label");
        const int orders = count(day);
        m.days.labels << label;
        m.days.counts << orders;
        QString tip = label + QStringLiteral(" · ") + plural(orders, QStringLiteral("order"));
        if (const QString spent = moneyText(day, "spent"); !spent.isEmpty())
            tip += QStringLiteral(" · ") + spent;
        m.days.tooltips << tip;
        // The label may be a short form of the peak day: "wed" matches "wednesday". An empty label
        // is ruled out because every string starts with the empty one. The first match is kept.
        if (m.days.highlight < 0 && !label.isEmpty() && peak.startsWith(label.toLower()))
            m.days.highlight = int(m.days.labels.size()) - 1;
    }
    if (m.days.highlight < 0 && !m.days.counts.isEmpty()) {
        // With no match on the name the largest count decides, the first one on a tie: 0, 4, 2, 4
        // marks index 1. If no day has an order, none is marked.
        const int most = *std::max_element(m.days.counts.cbegin(), m.days.counts.cend());
        if (most >= 1) m.days.highlight = int(m.days.counts.indexOf(most));
    }

    const QList<Json> hours = readMaps(payload, "hours");
    for (int i = 0; i < hours.size(); ++i) {
        const int orders = count(hours[i]);
        m.hours << readText(hours[i], "label") + QStringLiteral(" · ") + QString::number(orders) +
                       (orders == 1 ? QStringLiteral(" order") : QStringLiteral(" orders"));
        if (i == 0) {
            // The first hour is the starting choice whatever its count, so busiestHour stays -1
            // only for an empty list. Counts of 2, 5, 5 end at index 1.
            m.busiestHour = 0;
            continue;
        }
        // The kept hour gives way only to a strictly larger count, so the earlier of equals wins.
        const std::optional<qint64> kept = readInt(hours[m.busiestHour], "orders");
        if ((kept && count(hours[m.busiestHour]) < orders) || (!kept && orders > 0)) m.busiestHour = i;
    }
    m.sentence = readText(payload, "sentence");
    return m;
}

PatternSection::PatternSection(const Json& payload, QWidget* parent)
    : DashSection(QStringLiteral("patternSection"), parent)
    , m_model(PatternModel::read(payload)) {
    rebuild();
}

void PatternSection::setPayload(const Json& payload) {
    showModel(m_model, PatternModel::read(payload));
}

QWidget* PatternSection::build(bool dense) {
    // Weekdays or hours alone are enough for a card; the spacing between the two blocks is added
    // only when both are there.
    if (m_model.empty()) {
        return new SectionEmpty(QStringLiteral("Not enough orders to see a pattern yet."), this);
    }
    auto* card = new SectionCard(QMargins(16, 16, 16, 16), this);
    QVBoxLayout* c = card->content();
    if (!m_model.days.labels.isEmpty()) {
        auto* bars = new WeekdayBars(card);
        bars->setData(m_model.days, dense ? 70 : 90);
        c->addWidget(bars);
        c->addWidget(
            new SectionCaption(QStringLiteral("Number of orders on each day of the week; the coloured "
                                              "bar is your busiest day."),
                               card));
    }
    if (!m_model.hours.isEmpty()) {
        if (!m_model.days.labels.isEmpty()) c->addSpacing(12);
        auto* pills = new WrapLayout(8, 8);
        for (int i = 0; i < m_model.hours.size(); ++i)
            pills->addWidget(new HourPill(m_model.hours[i], i == m_model.busiestHour, card));
        c->addLayout(pills);
    }
    c->addWidget(new SectionSentence(m_model.sentence, card));
    return card;
}
