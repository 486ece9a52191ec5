/*
 * Lists shops with a line on what went wrong and a chip for their rating, or a notice when there
 * is no shop to list. QualityModel::read turns each merchant into ready text through qualityLine
 * but keeps the rating as sent; build maps it to a chip with ratingChip. The model holds all the
 * shops read, and build cuts the list to suit the density.
 */
#include "QualitySection.h"

#include "SectionFrames.h"
#include "SectionReaders.h"
#include "theme/KeltoThemeX.h"
#include "ui/ThemeFollow.h"
#include "ui/TintChip.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

using namespace dash;

namespace {

class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent)
        : QWidget(parent) {
        setFixedHeight(1);
        ui::followTheme(this);
    }

protected:
    // The colour is looked up at each paint, so a repaint is enough to pick up a change of theme.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), KeltoThemeX::tokens().border); }
};

} // namespace

// Missing counts are read as 0, and only counts above 0 are named. Two cancelled among 40 orders
// with a rate of 4.6 give "2 cancelled in 40 orders (5%)". With nothing to name, the rate is left
// out even if it was sent.
QString QualitySection::qualityLine(const Json& shop) {
    QStringList parts;
    if (const qint64 refunds = readInt(shop, "refunds").value_or(0); refunds > 0)
        parts << plural(refunds, QStringLiteral("refund"));
    if (const qint64 cancelled = readInt(shop, "cancelled").value_or(0); cancelled > 0)
        parts << QString::number(cancelled) + QStringLiteral(" cancelled");
    if (const qint64 failed = readInt(shop, "failed").value_or(0); failed > 0)
        parts << QString::number(failed) + QStringLiteral(" failed");
    const std::optional<qint64> orders = readInt(shop, "orders");
    if (parts.isEmpty()) {
        if (!orders) return QStringLiteral("No problems");
        return QStringLiteral("No problems in ") + plural(*orders, QStringLiteral("order"));
    }
    QString line = parts.join(QStringLiteral(", "));
    if (orders) line += QStringLiteral(" in ") + plural(*orders, QStringLiteral("order"));
    // A qint64 ends near 9.22e18; the clamp keeps the rounded rate inside it, since casting a
    // double beyond that range is undefined.
    if (const auto rate = readNum(shop, "rate_pct"))
        line += QStringLiteral(" (") + QString::number(qint64(std::round(std::clamp(*rate, -9e18, 9e18)))) +
                QStringLiteral("%)");
    return line;
}

// The match is exact and case matters. Of the three known ratings, Watch alone is shown under
// other words; an empty rating reads "Unrated".
QualitySection::RatingChip QualitySection::ratingChip(const QString& rating) {
    if (rating == QLatin1String("Reliable")) return {rating, successOf, QStringLiteral("verified_outlined")};
    if (rating == QLatin1String("Watch"))
        return {QStringLiteral("Keep an eye"), warningOf, QStringLiteral("visibility_outlined")};
    if (rating == QLatin1String("Poor")) return {rating, dangerOf, QStringLiteral("thumb_down_outlined")};
    return {rating.isEmpty() ? QStringLiteral("Unrated") : rating, mutedOf, QStringLiteral("help_outline")};
}

QualityModel QualityModel::read(const Json& payload) {
    QualityModel m;
    for (const Json& shop : readMaps(payload, "merchants"))
        m.shops << QualityRowModel{readText(shop, "merchant"), QualitySection::qualityLine(shop),
                                   readText(shop, "rating")};
    m.sentence = readText(payload, "sentence");
    return m;
}

QualitySection::QualitySection(const Json& payload, QWidget* parent)
    : DashSection(QStringLiteral("qualitySection"), parent)
    , m_model(QualityModel::read(payload)) {
    rebuild();
}

void QualitySection::setPayload(const Json& payload) {
    showModel(m_model, QualityModel::read(payload));
}

QWidget* QualitySection::build(bool dense) {
    // mid returns the whole list when it is shorter than the limit, so no size check is needed.
    const QList<QualityRowModel> shops = m_model.shops.mid(0, limit(dense));
    if (shops.isEmpty()) {
        return new SectionEmpty(QStringLiteral("No refunds or cancellations to report."), this);
    }
    auto* card = new SectionCard(QMargins(16, 6, 16, 12), this);
    QVBoxLayout* c = card->content();
    for (int i = 0; i < shops.size(); ++i) {
        if (i > 0) c->addWidget(new Divider(card));
        auto* row = new QWidget(card);
        row->setObjectName(QStringLiteral("quality-row"));
        row->setAccessibleName(shops[i].merchant);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 10, 0, 10);
        line->setSpacing(8);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new SectionText(shops[i].merchant, 14, textOf, row);
        name->setPixelSize(14, QFont::DemiBold);
        texts->addWidget(name);
        auto* quality = new SectionText(shops[i].line, 12.5, mutedOf, row);
        quality->setObjectName(QStringLiteral("quality-line"));
        texts->addWidget(quality);
        // The stretch of 1 gives the texts the spare width, which pushes the chips to the right
        // edge of their rows.
        line->addLayout(texts, 1);
        const RatingChip chip = ratingChip(shops[i].rating);
        auto* tone = new TintChip(chip.label, chip.tone, chip.icon, row);
        tone->setProperty("icon", chip.icon);
        line->addWidget(tone, 0, Qt::AlignVCenter);
        c->addWidget(row);
    }
    c->addWidget(new SectionSentence(m_model.sentence, card));
    return card;
}
