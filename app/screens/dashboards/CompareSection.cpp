/*
 * Turns a comparison payload into a table with a label, two values and a change on each line. The
 * payload is first read into a plain model, and the widgets are built from that model alone, so
 * comparing two models is enough to decide whether a new payload needs a rebuild. The body ignores
 * the density flag and looks the same in a dense grid. Without rows, a short notice takes the
 * place of the whole card.
 */
#include "CompareSection.h"

#include "DeltaPill.h"
#include "SectionFrames.h"
#include "SectionReaders.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/ThemeFollow.h"

#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace dash;

namespace {

// A line in the border colour across the middle of a band 14 high.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent)
        : QWidget(parent) {
        setFixedHeight(14);
        ui::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The colour is read at paint time, so a repaint after a theme change picks up the new
        // border colour.
        QPainter(this).fillRect(QRect(0, height() / 2, width(), 1), KeltoThemeX::tokens().border);
    }
};

SectionText* cell(const QString& text, qreal px, QFont::Weight weight, TokenOf ink, Qt::Alignment align,
                  QWidget* parent) {
    auto* label = new SectionText(text, px, ink, parent);
    label->setPixelSize(px, weight);
    label->setAlignment(align);
    // The columns share the width by weight, not by their texts.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The policy set just above starts without the height-for-width flag. It is put back so that
    // the layout asks the label how high it is at the column's real width.
    QSizePolicy policy = label->sizePolicy();
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

SectionText* header(const QString& text, QWidget* parent) {
    auto* label = cell(text, 11, QFont::Bold, mutedOf, Qt::AlignRight, parent);
    // Letter spacing is added to the font that cell() has already set; done earlier, it would be
    // overwritten.
    QFont font = label->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    label->setFont(font);
    label->setObjectName(QStringLiteral("compare-header"));
    return label;
}

} // namespace

CompareModel CompareModel::read(const Json& payload) {
    CompareModel m;
    const QString thisLabel = readText(payload, "this_label");
    const QString lastLabel = readText(payload, "last_label");
    m.thisHeader = thisLabel.isEmpty() ? QStringLiteral("THIS MONTH") : thisLabel.toUpper();
    m.lastHeader = lastLabel.isEmpty() ? QStringLiteral("LAST MONTH") : lastLabel.toUpper();
    for (const Json& row : readMaps(payload, "rows")) {
        CompareRowModel r;
        r.label = readText(row, "label");
        r.thisValue = readText(row, "this");
        r.lastValue = readText(row, "last");
        // A missing change stays empty, which build() shows as a dash; a change of 0 is a value
        // and gets a pill.
        r.delta = readNum(row, "delta_pct");
        const QString good = readText(row, "good_when");
        // A text other than these two leaves the flag empty, and the change is then neither good
        // nor bad.
        if (good == QLatin1String("down")) r.goodWhenDown = true;
        if (good == QLatin1String("up")) r.goodWhenDown = false;
        m.rows << r;
    }
    m.sentence = readText(payload, "sentence");
    return m;
}

CompareSection::CompareSection(const Json& payload, QWidget* parent)
    : DashSection(QStringLiteral("compareSection"), parent)
    , m_model(CompareModel::read(payload)) {
    // The first build has to start here: build() is virtual and reads m_model, and neither is
    // ready while the base constructor runs.
    rebuild();
}

void CompareSection::setPayload(const Json& payload) {
    showModel(m_model, CompareModel::read(payload));
}

QWidget* CompareSection::build(bool) {
    if (m_model.rows.isEmpty()) {
        return new SectionEmpty(QStringLiteral("Nothing to compare yet."), this);
    }
    auto* card = new SectionCard(QMargins(16, 10, 16, 12), this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(0);
    // A grid 304 wide loses 24 to its three gaps; the other 280 is shared as 100, 60, 60 and 60,
    // as long as no pill needs more than its column.
    const int weights[] = {5, 3, 3, 3};
    for (int i = 0; i < 4; ++i)
        grid->setColumnStretch(i, weights[i]);
    grid->addWidget(header(m_model.thisHeader, card), 0, 1);
    grid->addWidget(header(m_model.lastHeader, card), 0, 2);
    grid->addWidget(header(QStringLiteral("CHANGE"), card), 0, 3);
    int line = 1;
    for (const CompareRowModel& row : m_model.rows) {
        grid->addWidget(new Divider(card), line++, 0, 1, 4);
        auto* label = cell(row.label, 13, QFont::Medium, textOf, Qt::AlignLeft, card);
        label->setObjectName(QStringLiteral("compare-label"));
        grid->addWidget(label, line, 0, Qt::AlignVCenter);
        auto* now = cell(row.thisValue, 13, QFont::DemiBold, textOf, Qt::AlignRight, card);
        now->setObjectName(QStringLiteral("compare-this"));
        grid->addWidget(now, line, 1, Qt::AlignVCenter);
        auto* before = cell(row.lastValue, 13, QFont::Normal, secondaryOf, Qt::AlignRight, card);
        before->setObjectName(QStringLiteral("compare-last"));
        grid->addWidget(before, line, 2, Qt::AlignVCenter);
        if (row.delta) {
            auto* pill = new DeltaPill({*row.delta, std::nullopt, row.goodWhenDown, false}, card);
            pill->setObjectName(QStringLiteral("compare-change"));
            grid->addWidget(pill, line, 3, Qt::AlignRight | Qt::AlignVCenter);
        } else {
            auto* none = cell(QStringLiteral("—"), 13, QFont::Normal, mutedOf, Qt::AlignRight, card);
            // The dash carries the same object name as the pill, so a lookup by name finds the
            // change cell in both cases.
            none->setObjectName(QStringLiteral("compare-change"));
            grid->addWidget(none, line, 3, Qt::AlignVCenter);
        }
        ++line;
    }
    card->content()->addLayout(grid);
    card->content()->addWidget(new SectionSentence(m_model.sentence, card));
    return card;
}
