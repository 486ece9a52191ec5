/*
 * Builds the row of figure tiles. Each JSON figure becomes one small widget with its label on top,
 * the value and an optional change side by side below it, and an optional hint at the bottom. The
 * outer widget puts the tiles into a wrapping layout and keeps no figures itself: the texts are
 * read from the JSON while the tiles are built. The colour of a change comes from a static method,
 * which needs no instance.
 */
#include "Stats.h"

#include "CardParts.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/WrapLayout.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// One figure on its rounded secondary surface.
class Tile : public QWidget {
public:
    Tile(const Json& figure, QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("statTile"));
        setMinimumWidth(120);
        const KeltoTokens& tokens = KeltoThemeX::tokens();
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 10, 12, 10);
        layout->setSpacing(2);

        QLabel* label =
            cards::textLabel(cards::textOr(figure, "label"), 12, QFont::Normal, tokens.textMuted, this);
        label->setObjectName(QStringLiteral("statLabel"));
        layout->addWidget(label);

        auto* valueRow = new QHBoxLayout;
        valueRow->setSpacing(6);
        QLabel* value = cards::textLabel(cards::textOr(figure, "value"), 20, QFont::Bold, tokens.text, this);
        value->setObjectName(QStringLiteral("statValue"));
        value->setWordWrap(false);
        valueRow->addWidget(value, 0, Qt::AlignBottom);
        // Label and value get a text label in any case. The change and the hint are made when the
        // figure carries them, so an absent one leaves no gap.
        if (const auto delta = cards::optText(figure, "delta")) {
            QLabel* change = cards::textLabel(*delta, 12, QFont::DemiBold, Stats::deltaColor(*delta), this);
            change->setObjectName(QStringLiteral("statDelta"));
            change->setWordWrap(false);
            // Both texts sit on the value's baseline.
            const int lift = QFontMetrics(value->font()).descent() - QFontMetrics(change->font()).descent();
            // Both labels are aligned at the bottom, where the larger font's deeper descent puts
            // its baseline higher. Descents of 5 and 3 give the change 2 pixels below it; a
            // negative lift becomes 0.
            change->setContentsMargins(0, 0, 0, std::max(lift, 0));
            valueRow->addWidget(change, 0, Qt::AlignBottom);
        }
        valueRow->addStretch(1);
        layout->addLayout(valueRow);

        if (const auto hint = cards::optText(figure, "hint")) {
            QLabel* small = cards::textLabel(*hint, 11.5, QFont::Normal, tokens.textMuted, this);
            small->setObjectName(QStringLiteral("statHint"));
            layout->addWidget(small);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override { cards::paintSurface(this, 10); }
};

} // namespace

Stats::Stats(const std::vector<Json>& figures, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("stats"));
    auto* layout = new WrapLayout(10, 10, this);
    for (const Json& figure : figures)
        layout->addWidget(new Tile(figure, this));
}

// "-4%" takes the danger colour; "+4%", "4%" and "0%" take the success colour.
QColor Stats::deltaColor(const QString& delta) {
    const KeltoTokens& tokens = KeltoThemeX::tokens();
    // The state colour's text shade: the bare green on white reads below body text.
    return contrast::textTone(tokens, delta.startsWith(QLatin1Char('-')) ? tokens.danger : tokens.success);
}
