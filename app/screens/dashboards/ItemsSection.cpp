/*
 * Turns a JSON payload into a ranked list of items bought repeatedly and builds the widgets that
 * show it. The payload is first read into an ItemsModel, whose money and count texts are already
 * formatted, and build() then makes the content from that model, the density and the show-all
 * flag. A theme change or a toggle of the list goes through rebuild(), a new payload through
 * showModel(). A click on a row does not act by itself: it passes a question about that item to
 * the callback given to the constructor.
 */
#include "ItemsSection.h"

#include "DashboardMath.h"
#include "SectionFrames.h"
#include "SectionReaders.h"
#include "theme/KeltoThemeX.h"
#include "ui/FocusMarks.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"
#include "ui/TintChip.h"
#include "ui/WrapLayout.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using namespace dash;

namespace {

// The numbered circle before a row: the top three in the accent.
class RankBadge : public QWidget {
public:
    RankBadge(int rank, QWidget* parent)
        : QWidget(parent)
        , m_rank(rank) {
        setObjectName(QStringLiteral("rank-badge"));
        setAccessibleName(QString::number(rank));
        setFixedSize(26, 26);
        ui::followTheme(this);
    }
    // Ranks count from 1, as build() passes the row index plus one; a rank below 1 would get the
    // muted look.
    bool top() const { return m_rank >= 1 && m_rank <= 3; }
    QColor ink() const {
        const KeltoTokens& t = KeltoThemeX::tokens();
        return top() ? t.accent : t.textMuted;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        QColor fill = t.surfaceAlt;
        // The fill is the accent at 14 % opacity, so the number drawn in the full accent still
        // stands out on it.
        if (top()) {
            fill = t.accent;
            fill.setAlphaF(0.14f);
        }
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(rect()));
        p.setPen(ink());
        // Three digits at size 12 would crowd the 26 pixel circle, so ranks from 100 up are drawn
        // at 9.5.
        p.setFont(ui::textFont(m_rank > 99 ? 9.5 : 12, QFont::Bold));
        p.drawText(rect(), Qt::AlignCenter, QString::number(m_rank));
    }

private:
    int m_rank;
};

// A one-pixel line in the border colour across the contents rectangle.
class Hairline : public QWidget {
public:
    Hairline(int indent, QWidget* parent)
        : QWidget(parent) {
        setFixedHeight(1);
        // The margins shorten only the painted line, because paintEvent() fills the contents
        // rectangle; the widget itself still takes the full width of its layout.
        setContentsMargins(indent, 0, indent, 0);
        ui::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(contentsRect(), KeltoThemeX::tokens().border);
    }
};

// A text that keeps its natural width in a row.
SectionText* fixedText(const QString& text, qreal px, QFont::Weight weight, TokenOf ink, QWidget* parent) {
    auto* label = new SectionText(text, px, ink, parent);
    label->setPixelSize(px, weight);
    label->setMaxLines(1);
    // With the Minimum policy the size hint is also the least width, so a narrow row takes space
    // from the item name instead of cutting amounts or counts.
    label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    return label;
}

struct StatusChip {
    QString label;
    TokenOf tone;
};
// The match is exact and case-sensitive: "soon" gives a chip, while "Soon" or an empty status
// gives none and the caller adds nothing.
std::optional<StatusChip> statusChip(const QString& status) {
    if (status == QLatin1String("soon")) return StatusChip{QStringLiteral("Buy soon"), warningOf};
    if (status == QLatin1String("overdue")) return StatusChip{QStringLiteral("Overdue"), dangerOf};
    if (status == QLatin1String("ok")) return StatusChip{QStringLiteral("Stocked"), successOf};
    return std::nullopt;
}

// One ranked item: badge, name over counts and status, spending over the price, a chevron. The
// whole row is one button.
class ItemRow : public QAbstractButton {
public:
    ItemRow(int rank, const ItemRowModel& item, QWidget* parent)
        : QAbstractButton(parent) {
        setObjectName(QStringLiteral("item-row"));
        setAccessibleName(item.name);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);

        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 9, 8, 9);
        // The layout's own spacing is off because the gaps differ: 10 after the badge, 8 before
        // the spending and 4 before the chevron, each added by hand.
        row->setSpacing(0);
        row->addWidget(new RankBadge(rank, this), 0, Qt::AlignVCenter);
        row->addSpacing(10);

        auto* middle = new QVBoxLayout;
        middle->setSpacing(2);
        auto* name = new SectionText(item.name, 14, textOf, this);
        name->setObjectName(QStringLiteral("item-name"));
        name->setPixelSize(14, QFont::DemiBold);
        name->setMaxLines(1);
        middle->addWidget(name);
        auto* run = new WrapLayout(8, 2);
        if (!item.counts.isEmpty()) {
            auto* counts = fixedText(item.counts, 12, QFont::Normal, mutedOf, this);
            counts->setObjectName(QStringLiteral("item-counts"));
            run->addWidget(counts);
        }
        if (const auto chip = statusChip(item.status))
            run->addWidget(new TintChip(chip->label, chip->tone, {}, this));
        // The run joins the row only when it holds counts or a chip. Otherwise no layout has taken
        // ownership of it, so it must be deleted here or it would leak.
        if (run->count() > 0)
            middle->addLayout(run);
        else
            delete run;
        // The stretch of 1 gives this column the spare width, which keeps the spending and the
        // chevron at the right edge.
        row->addLayout(middle, 1);
        row->addSpacing(8);

        auto* right = new QVBoxLayout;
        right->setSpacing(2);
        auto* spent = fixedText(item.spent, 14, QFont::Bold, textOf, this);
        spent->setObjectName(QStringLiteral("item-spent"));
        spent->setAlignment(Qt::AlignRight);
        right->addWidget(spent, 0, Qt::AlignRight);
        // The trend sits inside the price line, so an item without an average price shows neither.
        if (const QString price = item.priceLine(); !price.isEmpty()) {
            auto* line = new QWidget(this);
            line->setObjectName(QStringLiteral("item-price"));
            line->setToolTip(item.priceTip());
            auto* parts = new QHBoxLayout(line);
            parts->setContentsMargins(0, 0, 0, 0);
            parts->setSpacing(4);
            parts->addWidget(fixedText(price, 12, QFont::Normal, mutedOf, line));
            // A text that isn't empty also proves that item.trend holds a value other than 0,
            // which makes the dereference below valid. A rising price takes the danger colour and
            // a falling one the success colour.
            if (const QString trend = item.trendText(); !trend.isEmpty()) {
                auto* arrow =
                    fixedText(trend, 12, QFont::DemiBold, *item.trend > 0 ? dangerOf : successOf, line);
                arrow->setObjectName(QStringLiteral("item-trend"));
                parts->addWidget(arrow);
            }
            right->addWidget(line, 0, Qt::AlignRight);
        }
        row->addLayout(right);
        row->addSpacing(4);
        m_chevron = new ui::PlainLabel(this);
        m_chevron->setFixedSize(18, 18);
        row->addWidget(m_chevron, 0, Qt::AlignVCenter);
        restyle();
        ui::followTheme(this, &ItemRow::restyle);
    }

    // The size functions all answer from the row's layout, so the button is as large as its
    // contents and its height can follow its width. They dereference layout() unchecked and
    // therefore rely on the constructor having installed it.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    void paintEvent(QPaintEvent*) override {
        // At rest nothing is painted and the card shows through; the rounded background appears
        // only under the pointer, with keyboard focus or while pressed.
        if (!underMouse() && !ui::keyboardFocus(this) && !isDown()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(KeltoThemeX::tokens().surfaceAlt);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    void enterEvent(QEnterEvent* event) override {
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override {
        QAbstractButton::leaveEvent(event);
        update();
    }

private:
    // The pixmap has the ink colour baked in, so a plain repaint would keep the old theme's
    // chevron and it has to be made again. The constructor may call this only after m_chevron is
    // created.
    void restyle() {
        m_chevron->setPixmap(ui::iconPixmap(QStringLiteral("chevron_right"), KeltoThemeX::tokens().textMuted,
                                            18, devicePixelRatioF()));
    }

    QLabel* m_chevron;
};

} // namespace

// A missing count drops out together with its separator: 4 times and 9 units give "4 times · 9
// units", units alone give "9 units", and neither gives an empty text, for which ItemRow adds no
// label.
ItemRowModel ItemRowModel::read(const Json& item) {
    ItemRowModel m;
    m.name = readText(item, "name");
    QStringList counts;
    if (const auto times = readInt(item, "times")) counts << plural(*times, QStringLiteral("time"));
    if (const auto qty = readInt(item, "qty")) counts << plural(*qty, QStringLiteral("unit"));
    m.counts = counts.join(QStringLiteral(" · "));
    m.status = readText(item, "status");
    m.spent = moneyText(item, "spent");
    m.avgPrice = moneyText(item, "avg_price");
    m.trend = readNum(item, "price_trend_pct");
    return m;
}

QString ItemRowModel::priceLine() const {
    return avgPrice.isEmpty() ? QString() : avgPrice + QStringLiteral(" each");
}

QString ItemRowModel::trendText() const {
    // A trend has nothing to follow without a price, so a missing price hides it even when the
    // payload sends one.
    if (priceLine().isEmpty() || !trend || *trend == 0) return {};
    return deltaText(*trend);
}

QString ItemRowModel::priceTip() const {
    if (!trend || *trend == 0) return QStringLiteral("Average price per unit");
    // The word carries the direction, so the number is the rounded magnitude: -12.6 reads "Price
    // went down 13% since you started buying it". The cap of 9e18 keeps the conversion to qint64
    // in range, as its maximum is about 9.22e18.
    return QStringLiteral("Price went ") + (*trend > 0 ? QStringLiteral("up") : QStringLiteral("down")) +
           ' ' + QString::number(qint64(std::round(std::min(std::abs(*trend), 9e18)))) +
           QStringLiteral("% since you started buying it");
}

// Items keep the order of the payload, and build() derives each rank from that position; nothing
// here sorts them.
ItemsModel ItemsModel::read(const Json& payload) {
    ItemsModel m;
    for (const Json& item : readMaps(payload, "items"))
        m.items << ItemRowModel::read(item);
    m.unitNote = readText(payload, "unit_note");
    m.sentence = readText(payload, "sentence");
    return m;
}

QString ItemsSection::historyQuestion(const QString& name) {
    return QStringLiteral("Show my purchase history of ") + name;
}

ItemsSection::ItemsSection(const Json& payload, std::function<void(const QString&)> onAsk, QWidget* parent)
    : DashSection(QStringLiteral("itemsSection"), parent)
    , m_model(ItemsModel::read(payload))
    , m_onAsk(std::move(onAsk)) {
    // The first rebuild() has to wait for the constructor body: build() is an override that reads
    // m_model, and neither is available while the base class is being constructed.
    ui::followTheme(this, &ItemsSection::rebuild);
    rebuild();
}

// m_showAll is left alone, so a list the user has opened stays open when new data arrives.
void ItemsSection::setPayload(const Json& payload) {
    showModel(m_model, ItemsModel::read(payload));
}

void ItemsSection::setShowAll(bool showAll) {
    if (showAll == m_showAll) return;
    m_showAll = showAll;
    rebuild();
}

// Keeps no pointers to the widgets it makes; the content depends only on m_model, m_showAll and
// the density, so it can be built afresh after a change to one of them.
QWidget* ItemsSection::build(bool dense) {
    if (m_model.items.isEmpty()) {
        return new SectionEmpty(QStringLiteral("No repeat purchases spotted yet."), this);
    }
    auto* card = new SectionCard(QMargins(8, 8, 8, 12), this);
    QVBoxLayout* c = card->content();

    const int total = int(m_model.items.size());
    // With 20 items this gives 6 rows when dense, 12 otherwise and 20 once opened; with 4 items it
    // gives 4 in each case.
    const int shown = m_showAll ? total : std::min(total, limit(dense));
    for (int i = 0; i < shown; ++i) {
        // Lines go between rows, so the first row has none above it.
        if (i > 0) c->addWidget(new Hairline(8, card));
        const ItemRowModel& item = m_model.items[i];
        auto* row = new ItemRow(i + 1, item, card);
        // The name is captured by value because `item` refers into m_model, which a later payload
        // may replace while the row still exists. An empty callback makes the click do nothing.
        connect(row, &QAbstractButton::clicked, this, [this, name = item.name] {
            if (m_onAsk) m_onAsk(historyQuestion(name));
        });
        c->addWidget(row);
    }
    // Compares the total, not the rows shown, so the button remains in an opened list and can
    // close it again. A list exactly as long as the limit gets no button.
    if (total > limit(dense)) {
        c->addSpacing(4);
        auto* more =
            new IconButton(QStringLiteral("items-more"), QString(),
                           {.icon = m_showAll ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                            .ink = ui::accentOf,
                            .iconSide = 18,
                            .side = 0,
                            .text = m_showAll ? QStringLiteral("Show top ") + QString::number(limit(dense))
                                              : QStringLiteral("Show all ") + QString::number(total),
                            .textInk = ui::accentOf,
                            .font = ui::textFont(13, QFont::DemiBold)},
                           card);
        // The button goes away with this card; toggle once the click has finished.
        connect(more, &QToolButton::clicked, this, [this] {
            // With the section as context object, the queued call is dropped if the section is
            // destroyed first. The flag is read when the call runs, not at the click.
            QMetaObject::invokeMethod(
                this, [this] { setShowAll(!m_showAll); }, Qt::QueuedConnection);
        });
        c->addWidget(more, 0, Qt::AlignLeft);
    }
    if (!m_model.unitNote.isEmpty()) {
        auto* note = new SectionText(m_model.unitNote, 11.5, mutedOf, card);
        note->setObjectName(QStringLiteral("items-note"));
        note->setContentsMargins(8, 6, 8, 0);
        c->addWidget(note);
    }
    // The wrapper adds 8 pixels on either side, which lines the sentence up with the note and with
    // the contents of the rows.
    auto* sentence = new QWidget(card);
    auto* indent = new QVBoxLayout(sentence);
    indent->setContentsMargins(8, 0, 8, 0);
    indent->addWidget(new SectionSentence(m_model.sentence, sentence));
    c->addWidget(sentence);
    return card;
}
