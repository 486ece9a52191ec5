/*
 * Lays out the bar, shows the controls that the features allow and shares the width between the
 * title and the pickers. A change of state runs refresh(), which reads a TopBarState snapshot,
 * stops if it equals the last one, and otherwise sets the title, the visibility and the badges
 * before fitTitle() measures the row. A resize goes straight to fitTitle(). The mind picker
 * follows the preferences by itself, outside that snapshot. The state and the opener are held by
 * reference and must outlive the bar.
 */
#include "TopBar.h"

#include "DashboardsMenu.h"
#include "LanguagePicker.h"
#include "LocationPill.h"
#include "MenuButton.h"
#include "screens/Opener.h"
#include "state/AppState.h"
#include "state/IdeaCalls.h"
#include "theme/Contrast.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/IconButton.h"
#include "ui/Navigator.h"
#include "ui/PlainLabel.h"
#include "ui/TextColor.h"
#include "ui/ThemeFollow.h"
#include "ui/ViewBinding.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <algorithm>

namespace {

using TokenOf = QColor (*)(const KeltoTokens&);

// A count in a small pill over the top-right corner of its button; hidden at 0.
class Badge : public QWidget {
public:
    Badge(const QString& objectName, TokenOf fill, QWidget* button)
        : QWidget(button)
        , m_fill(fill) {
        setObjectName(objectName);
        // The badge covers a corner of its button; clicks there must still reach the button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFont(ui::textFont(10, QFont::Bold));
        ui::followTheme(this);
        hide();
    }

    void setCount(int count) {
        m_text = QString::number(count);
        setAccessibleName(m_text);
        setVisible(count > 0);
        const QFontMetrics metrics(font());
        // The place comes from the button's size at this moment, and a later resize of the button
        // does not move the badge. The button therefore needs its size before a count is set.
        setGeometry(TopBar::badgeRect(parentWidget()->size(),
                                      QSize(metrics.horizontalAdvance(m_text), metrics.height())));
        // Keeps the badge above other children of the button.
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QColor fill = m_fill(KeltoThemeX::tokens());
        p.setBrush(fill);
        const QRectF box(rect());
        // Up to a height of 20 the ends are half circles, for example a radius of 7.5 at 15 high;
        // above that the radius stays 10.
        const qreal radius = qMin<qreal>(10, box.height() / 2);
        p.drawRoundedRect(box, radius, radius);
        // The pen was off for the fill; the text's ink is chosen from the fill colour so that it
        // stands out in either theme.
        p.setPen(contrast::inkOn(fill));
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    TokenOf m_fill;
    QString m_text;
};

// The chat's title on one line, cut with an ellipsis when the bar is too narrow for it.
class TitleLabel : public ui::PlainLabel {
public:
    explicit TitleLabel(QWidget* parent)
        : ui::PlainLabel(parent) {
        setObjectName(QStringLiteral("topBarTitle"));
        setTextFormat(Qt::PlainText);
        setFont(ui::textFont(15, QFont::DemiBold));
        // Ignored makes the layout count no width for the title, so a long one cannot widen the
        // bar. fitTitle() relies on this: the row's minimum width then holds everything but the
        // title.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    void setFullText(const QString& text) {
        m_full = text;
        // Screen readers get the whole title, even while the visible text is cut.
        setAccessibleName(text);
        elide();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        elide();
    }
    // A title's emoji in colour.
    void paintEvent(QPaintEvent*) override {
        // This replaces QLabel's own painting and draws text(), which elide() has already cut to
        // the width.
        QPainter p(this);
        p.setPen(palette().color(foregroundRole()));
        ui::drawText(p, contentsRect(), int(alignment()), text());
    }

private:
    // The cut starts from m_full each time. Cutting the text on show would lose characters for
    // good, and a wider bar could not bring them back.
    void elide() { setText(fontMetrics().elidedText(m_full, Qt::ElideRight, qMax(0, width()))); }
    QString m_full;
};

// The top bar's choice of mind: a head icon, the current mind's label and a menu of the four.
class MindPicker : public MenuButton {
public:
    explicit MindPicker(AppState& state, QWidget* parent)
        : MenuButton(
              QStringLiteral("mindPicker"), true, [](const KeltoTokens& t) { return t.text; }, parent)
        , m_state(state) {
        setToolTip(QStringLiteral("Model"));
        setAccessibleName(QStringLiteral("Model"));
        setMark(
            QStringLiteral("psychology"), [](const KeltoTokens& t) { return t.textSecondary; }, 18);
        auto* binding = new ViewBinding(this, [this] { refresh(); });
        binding->followChanges(&state, &AppState::changed, AppState::Change::preferences);
        refresh();
    }

private:
    static const QList<QPair<QString, QString>>& minds() {
        // Each pair is the value given to the state and the text shown for it; the menu keeps this
        // order.
        static const QList<QPair<QString, QString>> table = {
            {QStringLiteral("auto"), QStringLiteral("Auto")},
            {QStringLiteral("fast"), QStringLiteral("Fast")},
            {QStringLiteral("smart"), QStringLiteral("Smart")},
            {QStringLiteral("deep"), QStringLiteral("Deep")},
        };
        return table;
    }

    void refresh() {
        const QString mind = m_state.mind();
        // The empty optional differs from any mind, even an empty string, so the first call fills
        // the menu.
        if (m_shown == mind) return;
        m_shown = mind;
        QString label = QStringLiteral("Auto"); // a mind outside the table
        clearChoices();
        for (const auto& [value, text] : minds()) {
            // With "smart" the third entry is marked and the label becomes "Smart". A value
            // outside the table marks no entry and leaves the label at "Auto".
            if (value == mind) label = text;
            // A click only tells the state. The label and the mark move when refresh() next finds
            // a different mind.
            connect(addChoice(text, value == mind), &QAction::triggered, this,
                    [this, value = value] { m_state.setMind(value); });
        }
        setLabel(label);
    }

    AppState& m_state;
    std::optional<QString> m_shown;
};

} // namespace

const QStringList& TopBar::featureKeys() {
    // A key passed to the constructor's gate() must also stand here. TopBarState::read() asks only
    // about these keys, so a control under another key would stay hidden.
    static const QStringList keys = {
        QStringLiteral("location"),      QStringLiteral("language"), QStringLiteral("model"),
        QStringLiteral("ideas"),         QStringLiteral("network"),  QStringLiteral("computer"),
        QStringLiteral("dashboards"),    QStringLiteral("share"),    QStringLiteral("tasks"),
        QStringLiteral("notifications"), QStringLiteral("activity"),
    };
    return keys;
}

QRect TopBar::badgeRect(const QSize& button, const QSize& text) {
    // With a 40 by 40 button and a text 6 by 13, the pill is 15 high and, as 6 + 8 is less than
    // that, 15 wide; x is 25 and y is 1. A text 18 wide gives a width of 26, and x becomes 14
    // instead of 19 so that the right edge stays inside the button.
    const int height = text.height() + 2;
    const int width = qMax(height, text.width() + 8);
    // Centred on the point 8 in from the top and right edges, it covers only the corner of the
    // icon; kept inside the button, which clips it.
    const int x = std::min(button.width() - 8 - width / 2, button.width() - width);
    // From a height of 18 on, centring would give a negative top, so it stops at 0.
    const int y = std::max(0, 8 - height / 2);
    return QRect(x, y, width, height);
}

TopBarState TopBarState::read(const AppState& state) {
    TopBarState out;
    out.threadOpen = state.currentThread().has_value();
    const std::optional<QString> title = state.currentThread() ? state.currentThread()->title : std::nullopt;
    // Trimming only decides whether the title is blank; a title with text is shown with its own
    // spaces.
    out.title = title && !title->trimmed().isEmpty() ? *title : QStringLiteral("New chat");
    // Keys are added in the fixed order of featureKeys(), so two reads of the same features
    // compare equal.
    for (const QString& key : TopBar::featureKeys())
        if (state.feature(key)) out.enabled << key;
    out.newIdeas = ideas::newCount(state);
    out.unread = state.unread();
    return out;
}

TopBar::TopBar(AppState& state, Opener& opener, bool wide, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_opener(opener)
    , m_binding(new ViewBinding(this, [this] { refresh(); })) {
    setObjectName(QStringLiteral("topBar"));
    setFixedHeight(barHeight);
    auto* row = new QHBoxLayout(this);
    // The extra pixel at the bottom keeps the controls off the border line that paintEvent() draws
    // there.
    row->setContentsMargins(8, 0, 8, 1);
    row->setSpacing(0);

    auto* menu =
        new IconButton(QStringLiteral("menuButton"), QStringLiteral("menu"), QStringLiteral("Menu"), this);
    connect(menu, &QToolButton::clicked, this, &TopBar::menuRequested);
    m_menu = menu;
    row->addWidget(m_menu);
    row->addSpacing(4);
    m_title = new TitleLabel(this);
    // The title is the only stretching item: it takes the width left over and pushes the controls
    // to the right end.
    row->addWidget(m_title, 1);

    // Puts a control under a feature key and at the end of the row, so the order of these calls is
    // the order on screen. Controls start hidden, and refresh() shows those whose key is enabled.
    // One key may hold several widgets.
    const auto gate = [this, row](const QString& key, QWidget* control) {
        m_gated[key].append(control);
        row->addWidget(control);
        control->hide();
        return control;
    };
    // Creates an icon button with its action and gates it. The widget is returned for callers that
    // put a badge on it or keep it.
    const auto button = [this, gate](const QString& key, const QString& name, const QString& icon,
                                     const QString& tip, auto action) {
        auto* b = new IconButton(name, icon, tip, this);
        connect(b, &QToolButton::clicked, this, action);
        return gate(key, b);
    };

    auto* pill = new LocationPill(state, this);
    gate(QStringLiteral("location"), pill);
    // The gap is a widget under the same key as the pill, so it disappears with it; layout spacing
    // would stay behind.
    auto* pillGap = new QWidget(this);
    pillGap->setFixedWidth(4);
    gate(QStringLiteral("location"), pillGap);
    auto* language = new LanguagePicker(state, this);
    gate(QStringLiteral("language"), language);
    auto* mind = new MindPicker(state, this);
    gate(QStringLiteral("model"), mind);
    // This is the order in which fitTitle() takes the labels away, not the order in the row, where
    // the pill comes first.
    m_pickers = {language, mind, pill};
    QWidget* ideas =
        button(QStringLiteral("ideas"), QStringLiteral("ideasButton"), QStringLiteral("lightbulb_outline"),
               QStringLiteral("Ideas"), [this] { Navigator::push(this, m_opener.page(Route::Ideas)); });
    m_ideasBadge = new Badge(
        QStringLiteral("ideasBadge"), [](const KeltoTokens& t) { return t.warning; }, ideas);
    button(QStringLiteral("network"), QStringLiteral("networkButton"), QStringLiteral("hub_outlined"),
           QStringLiteral("Network — people, who to message today, outreach"),
           [this] { m_opener.goTo(this, Route::Network); });
    button(QStringLiteral("computer"), QStringLiteral("computerButton"), QStringLiteral("terminal"),
           QStringLiteral("Computer — what the agent ran, its files"),
           [this] { Navigator::push(this, m_opener.page(Route::Computer)); });
    auto* dashboards = new DashboardsMenu(state, opener, this);
    // Given the icon buttons' measures by hand so that it lines up with its neighbours.
    dashboards->setFixedSize(IconButton::side, IconButton::side);
    dashboards->setIconSize(QSize(IconButton::iconSide, IconButton::iconSide));
    gate(QStringLiteral("dashboards"), dashboards);
    // Kept in a member because refresh() puts a second condition on it: an open thread.
    m_share = button(QStringLiteral("share"), QStringLiteral("shareButton"), QStringLiteral("ios_share"),
                     QStringLiteral("Share chat"), [this] {
                         // The thread is looked up at the click, so the id sent is that of the
                         // chat open then.
                         if (m_state.currentThread()) Q_EMIT shareRequested(m_state.currentThread()->id);
                     });
    button(QStringLiteral("tasks"), QStringLiteral("tasksButton"), QStringLiteral("checklist"),
           QStringLiteral("Tasks & goals"), [this] { m_opener.goTo(this, Route::Work); });
    QWidget* bell = button(QStringLiteral("notifications"), QStringLiteral("notificationsButton"),
                           QStringLiteral("notifications_none"), QStringLiteral("Notifications"),
                           [this] { m_opener.goTo(this, Route::Work, QStringLiteral("notifications")); });
    m_unreadBadge = new Badge(
        QStringLiteral("notificationsBadge"), [](const KeltoTokens& t) { return t.accent; }, bell);
    button(QStringLiteral("activity"), QStringLiteral("activityButton"), QStringLiteral("history"),
           QStringLiteral("Activity"), [this] { m_opener.goTo(this, Route::Activity); });
    // Settings does not pass through gate(), so no feature key can hide it.
    auto* settings = new IconButton(QStringLiteral("settingsButton"), QStringLiteral("settings_outlined"),
                                    QStringLiteral("Settings"), this);
    connect(settings, &QToolButton::clicked, this, [this] { m_opener.goTo(this, Route::Settings); });
    row->addWidget(settings);

    ui::followTheme(this, [this] {
        ui::setTextColor(m_title, KeltoThemeX::tokens().text);
        update();
    });
    ui::setTextColor(m_title, KeltoThemeX::tokens().text);
    // These kinds must cover whatever TopBarState::read() reads. A new field there needs its kind
    // added here, or the bar would show the old value until some other listed change came.
    m_binding->followChanges(&state, &AppState::changed,
                             AppState::Change::session | AppState::Change::threads |
                                 AppState::Change::conversation | AppState::Change::profile |
                                 AppState::Change::ideas | AppState::Change::notifications);
    setWide(wide);
    // Comes last because refresh() uses the title, the gated controls and both badges, which must
    // exist by then.
    refresh();
}

void TopBar::setWide(bool wide) {
    m_menu->setVisible(!wide);
}

void TopBar::refresh() {
    TopBarState next = TopBarState::read(m_state);
    if (m_shown == next) return;
    // The header knows only the base type, as the class is local to this file. The cast holds
    // because the constructor puts a TitleLabel in this member; the badges below work the same
    // way.
    static_cast<TitleLabel*>(m_title)->setFullText(next.title);
    for (auto it = m_gated.cbegin(); it != m_gated.cend(); ++it) {
        const bool on = next.enabled.contains(it.key());
        for (QWidget* control : it.value())
            control->setVisible(on && (control != m_share || next.threadOpen));
    }
    static_cast<Badge*>(m_ideasBadge)->setCount(next.newIdeas);
    static_cast<Badge*>(m_unreadBadge)->setCount(next.unread);
    m_shown = std::move(next);
    // Must follow both the visibility changes and the assignment: hidden controls take no room in
    // the layout, and fitTitle() reads the title from m_shown.
    fitTitle();
}

void TopBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitTitle();
}

void TopBar::fitTitle() {
    // The title comes first: while it has less than its room, the pickers show their marks only,
    // the language first, then the mind, then the place.
    const QString full = m_shown ? m_shown->title : QString();
    // A title 90 wide asks for 92, one 300 wide for no more than 160. The 2 pixels are slack
    // against a needless ellipsis.
    const int wanted = qMin(titleRoom, m_title->fontMetrics().horizontalAdvance(full) + 2);
    // Each run starts with the labels on, so a bar that has grown gets them back.
    for (MenuButton* picker : std::as_const(m_pickers))
        picker->setCompact(false);
    // The layout caches its sizes; without this the minimum below could still be that of the
    // earlier labels.
    layout()->invalidate();
    for (MenuButton* picker : std::as_const(m_pickers)) {
        // The row's minimum leaves the title out, so the difference is the title's room. With a
        // bar of 700, a minimum of 630 and 160 wanted, 70 is too little and the language shrinks;
        // if that saves 95, the room is 165 and the loop stops. When all pickers are compact and
        // it is still short, the title is cut.
        if (width() - layout()->minimumSize().width() >= wanted) break;
        picker->setCompact(true);
        layout()->invalidate();
    }
}

void TopBar::paintEvent(QPaintEvent*) {
    const KeltoTokens& t = KeltoThemeX::tokens();
    QPainter p(this);
    p.fillRect(rect(), t.bg);
    p.fillRect(QRect(0, height() - 1, width(), 1), t.border);
}
