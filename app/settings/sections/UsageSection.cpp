/*
 * Shows how much of a plan has been used: the limit with a meter, this month's counts, the
 * available resets and a way to buy credits. UsageView gives a loader to account::loadedView
 * together with a function that builds either a loading box or, through content(), the whole page
 * from one UsageFigures. The page is built anew from its figures and not updated label by label,
 * so the view keeps no pointers to its parts. Whether the figures carry a limit decides most of
 * the wording in the first card. An Inks object inside the page recolours its texts when the theme
 * changes.
 */
#include "SettingsSections.h"

#include "base/Clock.h"
#include "settings/UpgradeDialog.h"
#include "settings/blocks/SButton.h"
#include "settings/blocks/SCard.h"
#include "settings/blocks/SComingSoon.h"
#include "settings/blocks/SHeader.h"
#include "settings/blocks/SSubHeader.h"
#include "settings/sections/AccountKit.h"
#include "state/AccountDataCalls.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"
#include "ui/WrapLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// One decimal, halves away from zero (1.25 gives 1.3).
QString oneDecimal(double value) {
    // The fixed format keeps the zero, so 2 reads "2.0" and shortened counts all have one decimal.
    return QString::number(std::round(value * 10.0) / 10.0, 'f', 1);
}

// `_k`: a count shortened to thousands or millions.
QString k(double n) {
    // Infinity and NaN count as 0; converting either to an integer at the end would be undefined.
    if (!std::isfinite(n)) n = 0;
    // The larger unit is tested first, or millions would come out as thousands. 2,340,000 gives
    // "2.3M", 1,000 gives "1.0k" and 999 stays "999".
    if (n >= 1'000'000) return oneDecimal(n / 1'000'000) + QLatin1Char('M');
    if (n >= 1'000) return oneDecimal(n / 1'000) + QLatin1Char('k');
    return QString::number(qint64(std::round(n)));
}

// `_dur`: whole days and hours; "now" for a moment already past.
QString dur(qint64 seconds) {
    // Only a negative span is past; 0 itself reads "0d 0h".
    if (seconds < 0) return QStringLiteral("now");
    const qint64 days = seconds / 86400;
    // The remainder after whole days is cut to whole hours, not rounded. 93,784 seconds are 1 day
    // and 7,384 seconds, which reads "1d 2h"; 3,599 seconds read "0d 0h".
    const qint64 hours = (seconds % 86400) / 3600;
    return QString::number(days) + QStringLiteral("d ") + QString::number(hours) + QLatin1Char('h');
}

QString resetText(const UsageFigures& usage) {
    // An unknown reset time gives an empty text, kept apart from "now", which means the time has
    // passed.
    if (!usage.resetsAt) return QString();
    // Measured against the clock when the page is built, so the text does not count down while it
    // is on screen.
    return dur(Clock::now().secsTo(*usage.resetsAt));
}

// The share of the daily limit still open: a plan without a limit is never short; a limit of 0
// leaves nothing whatever was used.
double fractionLeft(const UsageFigures& usage) {
    if (!usage.limit) return 1;
    // Also keeps the division below from dividing by zero.
    if (*usage.limit <= 0) return 0;
    // Dividing as doubles keeps the fraction: 10 used of 40 leaves 0.75. Use beyond the limit,
    // such as 50 of 40, gives -0.25, which the clamp raises to 0.
    const double left = double(*usage.limit - usage.used) / double(*usage.limit);
    return std::clamp(left, 0.0, 1.0);
}

// Made without a parent; the label gets one when its layout belongs to a widget. Plain text keeps
// figures from being read as markup.
QLabel* label(const QString& name, const QString& text, qreal size, QFont::Weight weight = QFont::Normal) {
    auto* out = new ui::PlainLabel(text);
    out->setObjectName(name);
    out->setFont(ui::textFont(size, weight));
    out->setTextFormat(Qt::PlainText);
    return out;
}

// The texts of the section, coloured from the tokens at each theme change.
class Inks : public QObject {
public:
    // Being a child of `owner`, the object goes away with the page whose labels it colours, and a
    // rebuilt page brings its own.
    explicit Inks(QWidget* owner)
        : QObject(owner) {
        ui::followTheme(this, [this] { restyle(); });
    }
    // Stores which token to use and not the colour itself, so restyle() can look the same role up
    // in the new theme. The label is also coloured at once, as the next theme change may never
    // come.
    void add(QLabel* label, QColor KeltoTokens::*role) {
        m_labels.append({label, role});
        ui::setTextColor(label, KeltoThemeX::tokens().*role);
    }

private:
    void restyle() {
        // The pointers are guarded because a label can be deleted before this object; such entries
        // are skipped and stay in the list.
        for (const auto& [label, role] : m_labels)
            if (label) ui::setTextColor(label, KeltoThemeX::tokens().*role);
    }
    QList<QPair<QPointer<QLabel>, QColor KeltoTokens::*>> m_labels;
};

class UsageView : public SectionView {
public:
    explicit UsageView(AppState& state)
        : SectionView(state, {}) {
        setObjectName(QStringLiteral("usageSection"));
        column()->addWidget(new SHeader(QStringLiteral("Usage"), std::nullopt, this));
        auto* figures = new Loader<UsageFigures>([this](QObject* context, auto done) {
            accountdata::loadUsage(this->state(), context, std::move(done));
        });
        column()->addWidget(account::loadedView<UsageFigures>(
            figures,
            [this](const std::optional<UsageFigures>& data) -> QWidget* {
                // Without figures there is nothing to build from, so content() can take them as
                // given and needs no empty case.
                if (!data) return account::loadingBox();
                return content(*data);
            },
            this));
    }

private:
    QWidget* content(const UsageFigures& usage) {
        auto* box = new QWidget;
        // Owned by the box, so the list of coloured labels lasts as long as the labels' page.
        auto* inks = new Inks(box);
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        // Guards each use of *usage.limit below; reading the limit outside a `limited` branch
        // would be undefined for a plan without one.
        const bool limited = usage.limit.has_value();
        const QString reset = resetText(usage);
        col->addWidget(new SSubHeader(
            QStringLiteral("Plan limits"),
            limited
                ? QStringLiteral("Shared across chat, background tasks, watches and the browser. To increase "
                                 "usage, upgrade your plan.")
                : QStringLiteral(
                      "Your plan has no turn limit. Background tasks, watches and the browser share "
                      "the same account.")));

        auto* limit = new QWidget;
        auto* limitCol = new QVBoxLayout(limit);
        limitCol->setContentsMargins(0, 0, 0, 0);
        limitCol->setSpacing(0);
        auto* first = new QHBoxLayout;
        QLabel* title =
            label(QStringLiteral("usageLimitTitle"),
                  limited ? QStringLiteral("Daily turn limit") : QStringLiteral("Turns this month"), 16,
                  QFont::DemiBold);
        // Worked out once for both the figure and the meter, so they agree. Without a limit it is
        // 1, and the meter is handed the full share.
        const double left = fractionLeft(usage);
        // With 100 used of 300 the share is 0.667 and the text "67% left". Without a limit the
        // month's turns stand here, already a text in the figures.
        QLabel* figure =
            label(QStringLiteral("usageLimitFigure"),
                  limited ? QString::number(qint64(std::round(100.0 * left))) + QStringLiteral("% left")
                          : usage.monthTurns + QStringLiteral(" turns"),
                  14);
        inks->add(title, &KeltoTokens::text);
        inks->add(figure, &KeltoTokens::textSecondary);
        first->addWidget(title, 1);
        first->addWidget(figure);
        limitCol->addLayout(first);
        limitCol->addSpacing(4);
        // Shows the raw counts, not the clamped share: 50 used of 40 reads "50 of 40 used" beside
        // "0% left".
        QLabel* line = label(QStringLiteral("usageLimitLine"),
                             limited ? QStringLiteral("Rolling 24 hours · ") + QString::number(usage.used) +
                                           QStringLiteral(" of ") + QString::number(*usage.limit) +
                                           QStringLiteral(" used")
                                     : QStringLiteral("Resets in ") + reset,
                             13.5);
        line->setWordWrap(true);
        inks->add(line, &KeltoTokens::textSecondary);
        limitCol->addWidget(line);
        limitCol->addSpacing(12);
        auto* meter = new account::Meter(left, 6, 4);
        meter->setObjectName(QStringLiteral("usageMeter"));
        limitCol->addWidget(meter);
        col->addWidget(new SCard(limit));

        col->addWidget(
            new SSubHeader(QStringLiteral("This month"),
                           QStringLiteral("Turns, tokens and running background work since the 1st.")));
        auto* stats = new QWidget;
        stats->setObjectName(QStringLiteral("usageStats"));
        // Wraps the statistics onto further rows when the width runs short, where a plain
        // horizontal layout would force the card wider.
        auto* wrap = new WrapLayout(28, 14, stats);
        wrap->setContentsMargins(0, 0, 0, 0);
        wrap->addWidget(account::stat(QStringLiteral("Turns"), usage.monthTurns));
        // Token counts are numbers and pass through k(); the turns and background tasks arrive as
        // texts and are shown unchanged.
        wrap->addWidget(account::stat(QStringLiteral("Input tokens"), k(usage.inputTokens)));
        wrap->addWidget(account::stat(QStringLiteral("Output tokens"), k(usage.outputTokens)));
        wrap->addWidget(account::stat(QStringLiteral("Background tasks"), usage.backgroundTasks));
        // Reuses the text made at the top, so it cannot differ from the "Resets in" line of a plan
        // without a limit. For a limited plan this is the one place the reset time appears.
        wrap->addWidget(account::stat(QStringLiteral("Resets in"), reset));
        col->addWidget(new SCard(stats));

        col->addWidget(new SSubHeader(QStringLiteral("Usage limit resets"),
                                      QStringLiteral("Use a reset to restore your daily limit early.")));
        auto* resets = new QWidget;
        auto* resetsLine = new QHBoxLayout(resets);
        resetsLine->setContentsMargins(0, 0, 0, 0);
        resetsLine->setSpacing(0);
        // The two trailing blanks are the gap before the number, since this row's layout has no
        // spacing.
        QLabel* available = label(QStringLiteral("usageAvailableLabel"), QStringLiteral("Available  "), 15);
        QLabel* credits =
            label(QStringLiteral("usageAvailable"), usage.creditsAvailable, 15, QFont::DemiBold);
        QLabel* activity = label(QStringLiteral("usageResetActivity"),
                                 QStringLiteral("No reset activity in the past 30 days"), 13);
        activity->setWordWrap(true);
        activity->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        inks->add(available, &KeltoTokens::text);
        inks->add(credits, &KeltoTokens::text);
        inks->add(activity, &KeltoTokens::textMuted);
        resetsLine->addWidget(available);
        resetsLine->addWidget(credits);
        resetsLine->addSpacing(12);
        resetsLine->addWidget(activity, 1);
        col->addWidget(new SCard(resets));

        col->addWidget(new SSubHeader(
            QStringLiteral("Credits"),
            QStringLiteral(
                "Buy credits or turn on automatic reload to keep going when you reach usage limits.")));
        auto* buy = new QHBoxLayout;
        buy->setContentsMargins(0, 0, 0, 0);
        // The guard turns null when the view is destroyed, so neither `this` nor state() is
        // touched after that.
        auto* button = new SButton(QStringLiteral("Buy credits"), [guard = QPointer<QWidget>(this), this] {
            if (guard) showUpgradeDialog(this, state());
        });
        button->setObjectName(QStringLiteral("usageBuyCredits"));
        buy->addWidget(button);
        buy->addSpacing(10);
        buy->addWidget(new SComingSoon);
        buy->addStretch();
        col->addLayout(buy);
        return box;
    }
};

} // namespace

// Holds just texts and a function, so the view and its loader come into being when that function
// is called with the app state.
SettingsSection usageSection() {
    return {QStringLiteral("usage"), QStringLiteral("Usage"), QStringLiteral("data_usage"),
            QStringLiteral("limits turns tokens resets credits"),
            [](AppState& state) -> QWidget* { return new UsageView(state); }};
}
