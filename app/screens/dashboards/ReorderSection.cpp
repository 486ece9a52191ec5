/*
 * Shows what may need buying again: items with a bar for the used part of their interval, a button
 * that asks for a shopping list, and the shops where an order is expected next. The read functions
 * parse the payload into row models, which work out share, tone and texts from numbers that may be
 * absent. build lays out a capped copy, while the full model stays in m_model for later builds and
 * for the button.
 */
#include "ReorderSection.h"

#include "DashboardMath.h"
#include "SectionFrames.h"
#include "SectionReaders.h"
#include "theme/KeltoThemeX.h"
#include "ui/FocusMarks.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/PlainLabel.h"
#include "ui/ThemeFollow.h"
#include "ui/TintChip.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

using namespace dash;

namespace {

// Limits on the rows shown, applied by capped; the stored model keeps all the rows it read.
constexpr int denseItems = 4;
constexpr int denseShops = 3;
constexpr int looseCap = 99;

QColor toneOf(const KeltoTokens& t, ReorderRowModel::Tone tone) {
    switch (tone) {
    case ReorderRowModel::Tone::Danger:
        return t.danger;
    case ReorderRowModel::Tone::Warning:
        return t.warning;
    case ReorderRowModel::Tone::Accent:
        // Accent leaves the switch for the final return, which also gives a value outside the enum
        // a colour.
        break;
    }
    return t.accent;
}

// How much of the usual interval is used: a track filled from the left.
class UsageBar : public QWidget {
public:
    // The share goes above 1 when an item is overdue and below 0 when more days are left than the
    // interval has. The bar can show neither, so an overdue item gets a full bar and is told apart
    // by its tone.
    UsageBar(double share, ReorderRowModel::Tone tone, QWidget* parent)
        : QWidget(parent)
        , m_fill(std::clamp(share, 0.0, 1.0))
        , m_tone(tone) {
        setObjectName(QStringLiteral("reorder-bar"));
        setFixedHeight(8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setProperty("fill", m_fill);
        ui::followTheme(this);
    }
    QColor color() const { return toneOf(KeltoThemeX::tokens(), m_tone); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(KeltoThemeX::tokens().surfaceAlt);
        const QRectF track(rect());
        p.drawRoundedRect(track, 4, 4);
        if (m_fill <= 0) return;
        // The whole rounded track is painted again, cut off at the fill: at 0.25 of 200 px only
        // the first 50 show. The left end thus keeps the track's curve even for a very short fill.
        p.setClipRect(QRectF(0, 0, track.width() * m_fill, track.height()));
        p.setBrush(color());
        p.drawRoundedRect(track, 4, 4);
    }

private:
    double m_fill;
    ReorderRowModel::Tone m_tone;
};

// A filled button in the accent colour: an icon and a label.
class FilledButton : public QAbstractButton {
public:
    FilledButton(const QString& label, const QString& iconName, QWidget* parent)
        : QAbstractButton(parent)
        , m_iconName(iconName) {
        setText(label);
        setAccessibleName(label);
        setFont(ui::textFont(14, QFont::DemiBold));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        ui::followTheme(this);
    }
    QSize sizeHint() const override {
        // Left margin, icon, gap, text, one spare pixel and right margin; paintEvent uses the same
        // offsets, so change them together. A text 100 wide gives 167. The text is drawn without
        // eliding, which is why the minimum size is no smaller.
        return {16 + 18 + 8 + fontMetrics().horizontalAdvance(text()) + 1 + 24, 40};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(underMouse() || ui::keyboardFocus(this) ? KeltoTokens::blendOver(t.bg, 0.12, t.accent)
                                                           : t.accent);
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.drawPixmap(16, (height() - 18) / 2, ui::iconPixmap(m_iconName, t.bg, 18, devicePixelRatioF()));
        p.setPen(t.bg);
        p.drawText(rect().adjusted(16 + 18 + 8, 0, -24, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
    // The fill depends on underMouse, so entering and leaving each ask for a repaint after the
    // base class has handled the event.
    void enterEvent(QEnterEvent* event) override {
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override {
        QAbstractButton::leaveEvent(event);
        update();
    }

private:
    QString m_iconName;
};

// The icon is rendered once, in the given colour and at the parent's pixel ratio. A later change
// of theme does not reach it, so the label has to be built anew.
QLabel* iconLabel(const QString& name, const QColor& color, int px, QWidget* parent) {
    auto* label = new ui::PlainLabel(parent);
    label->setPixmap(ui::iconPixmap(name, color, px, parent->devicePixelRatioF()));
    label->setFixedSize(px, px);
    return label;
}

QString dueIcon(qint64 daysLeft) {
    if (daysLeft < 0) return QStringLiteral("error_outline");
    if (daysLeft == 0) return QStringLiteral("today");
    return QStringLiteral("schedule");
}

// One item: name, guess and due chip; the usage bar, the days used and the item's remark.
QWidget* reorderRow(const ReorderRowModel& item, QWidget* parent) {
    // The name takes the spare width and up to two lines, while guess and due chip sit at its
    // right. Parts without data are left out together with their spacing, so rows differ in
    // height.
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("reorder-row"));
    box->setAccessibleName(item.name);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    auto* name = new SectionText(item.name, 14, textOf, box);
    name->setPixelSize(14, QFont::DemiBold);
    name->setMaxLines(2);
    top->addWidget(name, 1, Qt::AlignVCenter);
    if (const QString guess = item.guess(); !guess.isEmpty()) {
        top->addSpacing(8);
        auto* label = new SectionText(guess, 11, mutedOf, box);
        label->setObjectName(QStringLiteral("reorder-guess"));
        label->setMaxLines(1);
        label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        top->addWidget(label, 0, Qt::AlignVCenter);
    }
    if (item.daysLeft) {
        top->addSpacing(8);
        const QString text = dueLabel(KeltoThemeX::tokens(), *item.daysLeft).first;
        auto* chip = new TintChip(text, dueTone(*item.daysLeft), dueIcon(*item.daysLeft), box);
        chip->setObjectName(QStringLiteral("reorder-due"));
        chip->setProperty("icon", dueIcon(*item.daysLeft));
        top->addWidget(chip, 0, Qt::AlignVCenter);
    }
    column->addLayout(top);
    // Without a usable interval there is no share; usedText depends on the same test, so bar and
    // text come or go together.
    if (const auto share = item.share()) {
        column->addSpacing(6);
        column->addWidget(new UsageBar(*share, item.barTone(), box));
        column->addSpacing(3);
        auto* used = new SectionText(item.usedText(), 12, mutedOf, box);
        used->setObjectName(QStringLiteral("reorder-used"));
        column->addWidget(used);
    }
    if (!item.sentence.isEmpty()) {
        column->addSpacing(4);
        auto* remark = new SectionText(item.sentence, 12.5, secondaryOf, box);
        remark->setObjectName(QStringLiteral("reorder-remark"));
        column->addWidget(remark);
    }
    return box;
}

} // namespace

ReorderRowModel ReorderRowModel::read(const Json& item) {
    ReorderRowModel m;
    m.name = readText(item, "name");
    // An absent number stays unset instead of turning into 0, since 0 days left has a meaning of
    // its own: due today.
    m.daysLeft = readInt(item, "days_left");
    m.everyDays = readInt(item, "every_days");
    m.confidence = readText(item, "confidence");
    m.sentence = readText(item, "sentence");
    return m;
}

// Used part of the interval: every 30 days with 6 left gives 0.8, 3 days overdue gives 1.1, and 40
// days left about -0.33. An interval below 1 gives no share, which also rules out dividing by 0.
std::optional<double> ReorderRowModel::share() const {
    if (!daysLeft || !everyDays || *everyDays < 1) return std::nullopt;
    // In floating point: the difference of two far-apart whole numbers would overflow.
    return (double(*everyDays) - double(*daysLeft)) / double(*everyDays);
}

// The overdue test comes first. With an interval of 30, -1 days left is Danger, 0 to 3 is Warning
// (0 gives a share of exactly 1, not more) and 4 or more is Accent. Without an interval there is
// no Danger.
ReorderRowModel::Tone ReorderRowModel::barTone() const {
    if (const auto used = share(); used && *used > 1) return Tone::Danger;
    if (!daysLeft || *daysLeft > 3) return Tone::Accent;
    return Tone::Warning;
}

QString ReorderRowModel::usedText() const {
    if (!share()) return {};
    // A share guarantees that both numbers are set. With 30 and 6 the text is "24 of about 30 days
    // used"; the clamp turns -10 into 0 and stops long overdue counts at 9999, well inside a
    // qint64.
    const double used = std::clamp(double(*everyDays) - double(*daysLeft), 0.0, 9999.0);
    return QString::number(qint64(used)) + QStringLiteral(" of about ") + QString::number(*everyDays) +
           QStringLiteral(" days used");
}

// A high or unstated confidence needs no remark; "low" reads "rough guess", and any other word
// reads "fair guess".
QString ReorderRowModel::guess() const {
    if (confidence.isEmpty() || confidence == QLatin1String("high")) return {};
    return confidence == QLatin1String("low") ? QStringLiteral("rough guess") : QStringLiteral("fair guess");
}

ReorderModel ReorderModel::read(const Json& payload) {
    ReorderModel m;
    for (const Json& item : readMaps(payload, "items"))
        m.items << ReorderRowModel::read(item);
    for (const Json& shop : readMaps(payload, "merchants")) {
        QStringList parts;
        // This part is there for each shop; interval and average join it only if sent, so the
        // separators fall between real parts.
        parts << readText(shop, "merchant") + QStringLiteral(" order likely around ") +
                     dayDate(at(shop, "next_on"));
        if (const auto every = readInt(shop, "every_days"))
            parts << QStringLiteral("about every ") + QString::number(*every) +
                         (*every == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
        if (const QString avg = moneyText(shop, "avg"); !avg.isEmpty())
            parts << QStringLiteral("usually ") + avg;
        m.shops << ReorderShopModel{parts.join(QStringLiteral(" · ")), readText(shop, "sentence")};
    }
    m.orderPrompt = readText(payload, "order_prompt");
    m.sentence = readText(payload, "sentence");
    return m;
}

ReorderModel ReorderModel::capped(bool dense) const {
    // Works on a copy, so a later build with another density still finds all the rows. Prompt and
    // sentence pass through uncut.
    ReorderModel m = *this;
    m.items = items.mid(0, dense ? denseItems : looseCap);
    m.shops = shops.mid(0, dense ? denseShops : looseCap);
    return m;
}

ReorderSection::ReorderSection(const Json& payload, std::function<void(const QString&)> onAsk,
                               QWidget* parent)
    : DashSection(QStringLiteral("reorderSection"), parent)
    , m_model(ReorderModel::read(payload))
    , m_onAsk(std::move(onAsk)) {
    // A theme change runs a full rebuild because the shop icons made by iconLabel keep the colour
    // they were built with.
    ui::followTheme(this, &ReorderSection::rebuild);
    rebuild();
}

void ReorderSection::setPayload(const Json& payload) {
    showModel(m_model, ReorderModel::read(payload));
}

QWidget* ReorderSection::build(bool dense) {
    const ReorderModel shown = m_model.capped(dense);
    if (shown.empty()) {
        return new SectionEmpty(QStringLiteral("Nothing looks like it is running out."), this);
    }
    auto* card = new SectionCard(QMargins(16, 16, 16, 16), this);
    QVBoxLayout* c = card->content();
    const KeltoTokens& t = KeltoThemeX::tokens();

    for (int i = 0; i < shown.items.size(); ++i) {
        if (i > 0) c->addSpacing(12);
        c->addWidget(reorderRow(shown.items[i], card));
    }
    if (!shown.orderPrompt.isEmpty()) {
        // Space is added only below something already shown, here and before the shops, so the
        // card does not open with a gap.
        if (!shown.items.isEmpty()) c->addSpacing(14);
        auto* button = new FilledButton(QStringLiteral("Make my shopping list"),
                                        QStringLiteral("shopping_cart_checkout"), card);
        button->setObjectName(QStringLiteral("reorder-list"));
        // The prompt is read from m_model at the click, not captured at build time. The callback
        // may be empty, and calling an empty std::function would throw.
        connect(button, &QAbstractButton::clicked, this, [this] {
            if (m_onAsk) m_onAsk(m_model.orderPrompt);
        });
        c->addWidget(button, 0, Qt::AlignLeft);
    }
    if (!shown.shops.isEmpty()) {
        if (!shown.items.isEmpty() || !shown.orderPrompt.isEmpty()) c->addSpacing(16);
        auto* heading =
            new SectionText(QStringLiteral("Next orders you will probably place"), 12.5, secondaryOf, card);
        heading->setObjectName(QStringLiteral("reorder-heading"));
        heading->setPixelSize(12.5, QFont::DemiBold);
        c->addWidget(heading);
        c->addSpacing(6);
        for (const ReorderShopModel& shop : shown.shops) {
            auto* line = new QWidget(card);
            line->setObjectName(QStringLiteral("reorder-shop"));
            auto* row = new QHBoxLayout(line);
            row->setContentsMargins(0, 5, 0, 5);
            row->setSpacing(8);
            row->addWidget(iconLabel(QStringLiteral("storefront"), t.textSecondary, 16, line), 0,
                           Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            auto* text = new SectionText(shop.line, 13, textOf, line);
            text->setObjectName(QStringLiteral("reorder-shop-line"));
            texts->addWidget(text);
            if (!shop.sentence.isEmpty()) texts->addWidget(new SectionText(shop.sentence, 12, mutedOf, line));
            row->addLayout(texts, 1);
            c->addWidget(line);
        }
    }
    c->addWidget(new SectionSentence(shown.sentence, card));
    return card;
}
