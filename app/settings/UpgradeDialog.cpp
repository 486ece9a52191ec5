/*
 * Fetches the billing plans and shows them as a dialog of cards whose buttons can start a
 * checkout. showUpgradeDialog is the way in: when the plans arrive it builds an UpgradeDialog,
 * which settles the current plan and then makes one PlanCard per shown plan, telling it whether it
 * is the current one and whether payments are open. The cards share one box layout, which arrange
 * turns between a row and a column as the width changes. Dialog and cards each set their colours
 * in a restyle function that runs once at construction and again when the theme changes.
 */
#include "UpgradeDialog.h"

#include "settings/blocks/SButton.h"
#include "state/AppState.h"
#include "state/BillingCalls.h"
#include "theme/KeltoThemeX.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/MoreLine.h"
#include "ui/Notices.h"
#include "ui/PlainLabel.h"
#include "ui/RowText.h"
#include "ui/ScrollPage.h"
#include "ui/TextColor.h"
#include "ui/Texts.h"
#include "ui/ThemeFollow.h"
#include "ui/WhileShown.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>

namespace {

// These two bounds limit how many widgets a long answer can create. What lies beyond them is
// passed on as a number to a MoreLine.
constexpr qsizetype shownPlans = 8;
constexpr qsizetype shownFeatures = 20;

// One plan: its name, price, tagline and features, and the button its situation calls for.
class PlanCard : public QWidget {
public:
    PlanCard(AppState& state, const BillingPlans::Plan& plan, bool current, bool paymentsOpen,
             QWidget* parent)
        : QWidget(parent)
        , m_pro(plan.id == QLatin1String("pro")) {
        setObjectName(QStringLiteral("plan_") + plan.id);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(0);

        auto* name =
            label(ui::rowText(plan.name, 2), ui::textFont(20, QFont::Bold), QStringLiteral("planName"));
        column->addWidget(name);
        column->addSpacing(8);

        auto* priceLine = new QHBoxLayout;
        priceLine->setSpacing(0);
        // An empty price keeps the currency sign and the interval, so a monthly plan without one
        // reads "₹— / month".
        auto* price = label(QStringLiteral("₹") +
                                (plan.price.isEmpty() ? QStringLiteral("—") : ui::rowText(plan.price)),
                            ui::textFont(26, QFont::Bold), QStringLiteral("planPrice"));
        auto* interval = label(plan.yearly ? QStringLiteral(" / year") : QStringLiteral(" / month"),
                               ui::textFont(14), QStringLiteral("planInterval"));
        priceLine->addWidget(price, 0, Qt::AlignBaseline);
        priceLine->addWidget(interval, 0, Qt::AlignBaseline);
        priceLine->addStretch();
        column->addLayout(priceLine);
        column->addSpacing(6);

        m_tagline = label(ui::rowText(plan.tagline, 4), ui::textFont(13.5), QStringLiteral("planTagline"));
        // A hidden label takes no height, but the fixed spacings around it stay: without a
        // tagline, 6 and 14 leave 20 between the price and the features.
        m_tagline->setVisible(!plan.tagline.isEmpty());
        column->addWidget(m_tagline);
        column->addSpacing(14);

        // A plan names a handful of features; past the first dozens they are counted.
        for (const QString& feature : plan.features.mid(0, shownFeatures)) {
            auto* line = new QHBoxLayout;
            line->setSpacing(8);
            auto* check = new ui::PlainLabel(this);
            check->setFixedSize(16, 16);
            // The check has no picture yet; restyle draws it in the theme's colour for every label
            // in this list. The fixed size keeps its room until then.
            m_checks << check;
            line->addWidget(check, 0, Qt::AlignTop);
            auto* text = label(ui::rowText(feature, 3), ui::textFont(13.5), QStringLiteral("planFeature"));
            line->addWidget(text, 1);
            column->addLayout(line);
            column->addSpacing(6);
        }
        auto* more = new ui::MoreLine(QStringLiteral("planMoreFeatures"), QStringLiteral("feature"),
                                      QStringLiteral("features"), this);
        more->setAlignment(Qt::AlignLeft);
        // The difference may be negative: 23 features give 3, while 5 features give -15.
        more->setMore(plan.features.size() - shownFeatures);
        column->addWidget(more);
        // Takes up the spare height of a card stretched to match a taller neighbour, so the
        // buttons of cards in a row line up at the bottom.
        column->addStretch();

        SButton* button = nullptr;
        // The first match wins: the current plan is marked as such even when it is the free one,
        // and the free plan never offers a checkout. The empty operation given to these two leaves
        // SButton disabled. Any other plan gets a button only while payments are open, so `button`
        // can stay null.
        if (current) {
            button = new SButton(QStringLiteral("Your current plan"), {}, {}, this);
        } else if (plan.id == QLatin1String("free")) {
            button = new SButton(QStringLiteral("Included"), {}, {}, this);
        } else if (paymentsOpen) {
            // The click comes long after this constructor, when the caller's `plan` may be gone,
            // so the lambda holds a copy of the id. `state` is held by reference and has to
            // outlive the card.
            const QString id = plan.id;
            button = new SButton(
                QStringLiteral("Get ") + ui::rowText(plan.name),
                [this, &state, id] {
                    billing::checkout(state, id, this,
                                      ui::whileShown(this, [this](ApiResult<std::optional<QString>> result) {
                                          // There are three outcomes: a failure shows its error
                                          // text, a success with a string shows that string, and a
                                          // success without one shows nothing here.
                                          if (!result.ok())
                                              ui::toast(this, ui::errText(result.error()));
                                          else if (result.value())
                                              ui::toast(this, *result.value());
                                      }));
                },
                {false, true, {}}, this);
        }
        if (button) {
            button->setObjectName(QStringLiteral("planButton"));
            // SButton makes itself fixed in both directions; this lets it fill the card's width.
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            column->addSpacing(12);
            column->addWidget(button);
        }
        ui::followTheme(this, &PlanCard::restyle);
        restyle();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KeltoTokens& t = KeltoThemeX::tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal line = m_pro ? 1.5 : 1.0;
        p.setPen(QPen(m_pro ? t.accent : t.border, line));
        p.setBrush(m_pro ? t.surfaceAlt : t.bg);
        // A pen is centred on the outline it draws, so the box is drawn in by half the line: 0.75
        // for the 1.5 line and 0.5 for the 1.0 line. Otherwise the outer half would be cut off at
        // the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2), 18, 18);
    }

private:
    // Each label made here is added to m_labels, which is how restyle reaches it. The object name
    // matters beyond lookup, since restyle picks the colour by it.
    QLabel* label(const QString& text, const QFont& font, const QString& name) {
        auto* l = new ui::PlainLabel(text, this);
        l->setObjectName(name);
        l->setFont(font);
        l->setWordWrap(true);
        m_labels << l;
        return l;
    }

    // Intervals and taglines are recognised by object name, and other labels get the main text
    // colour, so renaming one of those two changes its colour. The checks are images and must be
    // drawn anew for a new colour; update then repaints the frame, which paintEvent colours
    // itself.
    void restyle() {
        const KeltoTokens& t = KeltoThemeX::tokens();
        for (QLabel* l : m_labels) {
            const QString name = l->objectName();
            ui::setTextColor(l, name == QLatin1String("planInterval")  ? t.textMuted
                                : name == QLatin1String("planTagline") ? t.textSecondary
                                                                       : t.text);
        }
        for (QLabel* check : m_checks)
            check->setPixmap(ui::iconPixmap(QStringLiteral("check"), t.success, 16, devicePixelRatioF()));
        update();
    }

    bool m_pro;
    QLabel* m_tagline = nullptr;
    QList<QLabel*> m_labels;
    QList<QLabel*> m_checks;
};

} // namespace

UpgradeDialog::UpgradeDialog(AppState& state, const BillingPlans& plans, QWidget* parent)
    : QDialog(parent)
    , m_current(currentPlan(plans, state))
    , m_cards(new QBoxLayout(QBoxLayout::LeftToRight))
    , m_tail(new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed)) {
    setObjectName(QStringLiteral("upgradeDialog"));
    setWindowTitle(QStringLiteral("Upgrade your plan"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    auto* title = new ui::PlainLabel(QStringLiteral("Upgrade your plan"), this);
    title->setObjectName(QStringLiteral("upgradeTitle"));
    title->setFont(ui::textFont(22, QFont::Bold));
    header->addWidget(title, 1);
    QToolButton* close = IconButton::plain(QStringLiteral("upgradeClose"), QStringLiteral("Close"), this);
    close->setCursor(Qt::PointingHandCursor);
    close->setIconSize(QSize(22, 22));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    column->addLayout(header);

    // The cards are as tall as the tallest one's content; the room left stays under them rather
    // than opening a gap in the middle of each.
    const ui::ScrollPage page = ui::scrollPage(QStringLiteral("upgradeScroll"), this);
    m_scroll = page.scroll;
    QWidget* cards = page.content;
    cards->setObjectName(QStringLiteral("upgradeCards"));
    page.column->setContentsMargins(0, 0, 0, 0);
    page.column->addLayout(m_cards);
    m_cards->setContentsMargins(0, 0, 0, 0);
    // A handful of plans side by side; a list of thousands shows its first few.
    for (const BillingPlans::Plan& plan : plans.plans.mid(0, shownPlans))
        m_cards->addWidget(new PlanCard(state, plan, plan.id == m_current, plans.paymentsOpen, cards));
    // The layout owns the spacer from here on; m_tail stays as a plain pointer by which arrange
    // finds it. Being added last, it lies below the cards when they are stacked.
    m_cards->addItem(m_tail);
    auto* morePlans = new ui::MoreLine(QStringLiteral("upgradeMorePlans"), QStringLiteral("plan"),
                                       QStringLiteral("plans"), cards);
    morePlans->setMore(plans.plans.size() - shownPlans);
    page.column->addWidget(morePlans);
    // Neither the viewport nor the content fills its background, so the dialog's own shows between
    // and around the cards.
    m_scroll->viewport()->setAutoFillBackground(false);
    cards->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    auto* footnote = new ui::PlainLabel(
        plans.paymentsOpen ? QStringLiteral("Cancel any time. Prices in INR, taxes included.")
                           : QStringLiteral("Morvik AI is in beta and payments are not open yet."),
        this);
    footnote->setObjectName(QStringLiteral("upgradeFootnote"));
    footnote->setFont(ui::textFont(12.5));
    footnote->setWordWrap(true);
    column->addWidget(footnote);

    const auto restyle = [title, close, footnote] {
        const KeltoTokens& t = KeltoThemeX::tokens();
        ui::setTextColor(title, t.text);
        ui::setTextColor(footnote, t.textMuted);
        close->setIcon(ui::icon(QStringLiteral("close"), t.text, 22));
    };
    ui::followTheme(this, restyle);
    restyle();

    if (parent) {
        const QSize window = parent->window()->size();
        const int width = std::min(maxWidth, window.width() - 2 * padding);
        // Arranged before the height is asked for, because sizeHint depends on whether the cards
        // are stacked. In a window 1100 by 800 the width is 960 and the height at most 752; in one
        // 700 wide the width is 652, which leaves 604 for the cards and so stacks them.
        arrange(width);
        resize(width, std::min(sizeHint().height(), window.height() - 2 * padding));
    }
}

QString UpgradeDialog::currentPlan(const BillingPlans& plans, const AppState& state) {
    if (plans.current) return *plans.current;
    // Each part may be absent, so they are tested from the outside in, and a missing one stops the
    // chain before the next is read.
    if (state.me() && state.me()->plan && state.me()->plan->id) return *state.me()->plan->id;
    return QStringLiteral("free");
}

// The layout's direction is the only record of the arrangement, so there is no separate flag to
// keep in step with it.
bool UpgradeDialog::cardsInRow() const {
    return m_cards->direction() == QBoxLayout::LeftToRight;
}

void UpgradeDialog::arrange(int width) {
    // The padding on both sides is not card area: a dialog 748 wide leaves exactly 700 and gets a
    // row, one 747 wide gets a column.
    const bool row = width - 2 * padding >= rowFrom;
    // Skips the work when nothing changes, as on most steps of a resize. The spacing is tested too
    // because a new layout already runs left to right: by direction alone, the first call for a
    // row would return before the margins and stretches were set.
    if (row == cardsInRow() && m_cards->spacing() == 12) return;
    m_cards->setDirection(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // A row: 6 of space on each side of every card; a column: 12 under every card.
    m_cards->setContentsMargins(row ? 6 : 0, 0, row ? 6 : 0, 0);
    m_cards->setSpacing(12);
    // Stacked, every card keeps its own height and the room left stays under the last one.
    m_tail->changeSize(0, 0, QSizePolicy::Fixed, row ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    // In a row every card gets stretch 1 and the tail 0, so the cards share the width evenly. In a
    // column it is the reverse, and the tail takes the spare height.
    for (int i = 0; i < m_cards->count(); ++i)
        m_cards->setStretch(i, m_cards->itemAt(i) == m_tail ? (row ? 0 : 1) : (row ? 1 : 0));
    // A spacer changed with changeSize has no effect on a layout already worked out until that
    // layout is invalidated.
    m_cards->invalidate();
}

void UpgradeDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    arrange(width());
}

void showUpgradeDialog(QWidget* context, AppState& state, std::function<void()> done) {
    // The answer comes later, so the callback keeps its own copy of `done`, while `state` is held
    // by reference and must still exist then.
    billing::loadPlans(
        state, context, ui::whileShown(context, [context, &state, done](ApiResult<BillingPlans> result) {
            if (!result.ok()) {
                ui::toast(context, ui::errText(result.error()));
                return;
            }
            // The constructor reads the plans only while it runs, so `result` need not outlive
            // this call.
            ui::openDialog(new UpgradeDialog(state, result.value(), context->window()), [done](int) {
                if (done) done();
            });
        }));
}
