/*
 * Registers pictures of the settings: the building blocks on one page, an open dropdown, the
 * dialog in wide and compact form, its window and the plan cards. A builder that needs an account
 * ties it to the widget it returns, so both are freed together. The dialog and the window ask for
 * the profile when they open, so answerProfile() has to run before they are built. dialog() alone
 * shows its page off screen and waits for the sections to load.
 */
#include "Gallery.h"
#include "support/FakeService.h"
#include "support/StateSetup.h"

#include "settings/SettingsDialog.h"
#include "settings/SettingsWindow.h"
#include "settings/UpgradeDialog.h"
#include "settings/blocks/SButton.h"
#include "settings/blocks/SCard.h"
#include "settings/blocks/SComingSoon.h"
#include "settings/blocks/SDropdown.h"
#include "settings/blocks/SEmpty.h"
#include "settings/blocks/SHeader.h"
#include "settings/blocks/SRow.h"
#include "settings/blocks/SSegments.h"
#include "settings/blocks/SSubHeader.h"
#include "settings/blocks/SSwitch.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/NoticeHost.h"
#include "ui/Themed.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>

namespace {

// Paints the theme's background over its whole area, taking the token afresh at each paint.
class Page : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), KeltoThemeX::tokens().bg); }
};

// A signed-in state with its settings and profile held, talking to the gallery's fake service;
// owned by `owner`.
Json profile() {
    // account() parses this object into the state and answerProfile() serves the same one, so a
    // refresh brings equal data and the picture does not depend on when it arrives.
    return Json{{"display_name", "Asha Rao"}, {"plan", {{"id", "plus"}, {"name", "Plus"}}}, {"tier", "paid"}};
}

// Fields are written through StateSetup, without requests. With a null `owner` the caller has to
// take ownership, as framedWindow() does.
AppState* account(QObject* owner) {
    auto* state = new AppState(owner);
    state->api()->setBaseUrl(gallery::service().baseUrl());
    StateSetup::settings(*state) = Json{{"general", {{"appearance", "system"}, {"language", "hi"}}}};
    StateSetup::prefsLoaded(*state) = true;
    StateSetup::me(*state) = Profile::fromJson(profile());
    return state;
}

// The settings ask for the profile again when they open: the service answers the one they have.
void answerProfile() {
    gallery::service().route("GET", QStringLiteral("/api/me"), FakeReply::json(profile()));
}

// The circle is 16 pixels wide in a 20-pixel square, a margin of 2 on each side. The transparent
// fill comes first because a new QPixmap holds undefined pixels.
QIcon dot(const QColor& color) {
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(2, 2, 16, 16));
    return QIcon(pixmap);
}

SDropdown::Options accents() {
    return {{QStringLiteral("default"), QStringLiteral("Default")},
            {QStringLiteral("blue"), QStringLiteral("Blue")},
            {QStringLiteral("green"), QStringLiteral("Green")},
            {QStringLiteral("orange"), QStringLiteral("Orange 🍊")}};
}

// Values without a case here, `default` among them, get the grey dot, so a new entry in accents()
// needs its own line to show its colour.
QIcon accentDot(const QString& value) {
    if (value == QLatin1String("blue")) return dot(QColor(0x25, 0x63, 0xeb));
    if (value == QLatin1String("green")) return dot(QColor(0x16, 0xa3, 0x4a));
    if (value == QLatin1String("orange")) return dot(QColor(0xea, 0x58, 0x0c));
    return dot(QColor(0x6b, 0x72, 0x80));
}

// Every block once, as a section would stack them.
QWidget* blocks() {
    auto* page = new Page;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(28, 24, 28, 32);
    column->setSpacing(0);
    column->addWidget(new SHeader(QStringLiteral("General"),
                                  QStringLiteral("How Morvik looks, sounds and answers on this device ✨")));
    // The designated initialisers have to follow the order in which SRow declares its fields;
    // those left out keep their defaults.
    column->addWidget(new SRow({.title = QStringLiteral("Accent color"),
                                .trailing = new SDropdown(QStringLiteral("orange"), accents(), {}, accentDot),
                                .divider = true}));
    column->addWidget(
        new SRow({.title = QStringLiteral("Dictation"),
                  .subtitle = QStringLiteral("Speak instead of typing; the words appear as you talk."),
                  .trailing = new SSwitch(true, [](bool) {}),
                  .divider = true}));
    // The callback is empty, where the Dictation switch above gets one that does nothing, so the
    // page holds a switch with a handler and one without.
    column->addWidget(new SRow({.title = QStringLiteral("Managed by a parent account"),
                                .subtitle = QStringLiteral("Locked"),
                                .trailing = new SSwitch(false, {}),
                                .divider = true}));
    auto* avatar = new QLabel;
    // The colour is named as a token of the theme, not as a fixed value.
    ui::themedIcon(avatar, QStringLiteral("account_circle"), ui::ink(&KeltoTokens::accent), 36);
    auto* extra = new QLabel(QStringLiteral("Last signed in 3 d ago from Pune"));
    extra->setFont(ui::textFont(12));
    column->addWidget(
        new SRow({.title = QStringLiteral("Asha Rao — a rather long display name that has to wrap"),
                  .subtitle = QStringLiteral("asha.rao@example.com"),
                  .extra = extra,
                  .leading = avatar,
                  .tap = [] {},
                  .divider = true}));
    column->addWidget(
        new SRow({.title = QStringLiteral("Help and feedback"), .tap = [] {}, .divider = false}));
    column->addWidget(
        new SSubHeader(QStringLiteral("Style and tone"),
                       QStringLiteral("Set the style Morvik answers in. This does not change what it "
                                      "can do.")));
    auto* card = new QWidget;
    auto* inCard = new QVBoxLayout(card);
    inCard->setContentsMargins(0, 0, 0, 0);
    // The 2 is matched as a value, not as a position: it belongs to the pair labelled Default.
    inCard->addWidget(new SRow(
        {.title = QStringLiteral("Warmth"),
         .trailing = new SSegments(
             2, {{1, QStringLiteral("Less")}, {2, QStringLiteral("Default")}, {3, QStringLiteral("More")}},
             [](int) {}),
         .divider = true}));
    // The value has no entry in the option list, which offers just `en`, so this row draws a
    // dropdown whose setting has no label of its own.
    inCard->addWidget(
        new SRow({.title = QStringLiteral("Language"),
                  .trailing = new SDropdown(QStringLiteral("x-klingon"),
                                            {{QStringLiteral("en"), QStringLiteral("English")}}, {}),
                  .divider = false}));
    column->addWidget(new SCard(card));
    column->addSpacing(16);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // The buttons go through the style flags: none given, false/true with an icon, true/false,
    // then true/true. The last one has an empty callback.
    buttons->addWidget(new SButton(QStringLiteral("Manage"), [] {}));
    buttons->addWidget(
        new SButton(QStringLiteral("Upgrade"), [] {}, {false, true, QStringLiteral("auto_awesome")}));
    buttons->addWidget(new SButton(QStringLiteral("Log out"), [] {}, {true, false}));
    buttons->addWidget(new SButton(QStringLiteral("Delete account"), [] {}, {true, true}));
    buttons->addWidget(new SButton(QStringLiteral("Checking…"), {}));
    buttons->addStretch();
    column->addLayout(buttons);
    column->addSpacing(12);
    auto* soon = new QHBoxLayout;
    soon->addWidget(new SButton(QStringLiteral("Buy credits"), [] {}));
    soon->addSpacing(10);
    soon->addWidget(new SComingSoon);
    soon->addStretch();
    column->addLayout(soon);
    column->addSpacing(16);
    // blocks() returns without waiting, so this label stays in the picture, while dialog() takes
    // the same words as a sign of unfinished loading.
    column->addWidget(new SEmpty(QStringLiteral("Loading…")));
    column->addSpacing(12);
    column->addWidget(
        new SEmpty(QStringLiteral("No shared links yet. Links you share from a chat show up here.")));
    return page;
}

// A dropdown with its menu opened below it (drawn as the menu shows it).
QWidget* openDropdown() {
    auto* page = new Page;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(12, 12, 12, 12);
    auto* dropdown = new SDropdown(QStringLiteral("blue"), accents(), {}, accentDot, page);
    column->addWidget(dropdown, 0, Qt::AlignLeft);
    // The picture shows a snapshot of the menu, not the live popup. Polishing comes before
    // adjustSize() because the style affects the measured size, and the grab comes before close(),
    // after which the menu is not touched.
    QMenu* menu = dropdown->openMenu();
    menu->hide();
    menu->ensurePolished();
    menu->adjustSize();
    auto* shown = new QLabel(page);
    shown->setPixmap(menu->grab());
    menu->close();
    column->addWidget(shown);
    column->addStretch();
    return page;
}

// Builds the dialog on `section`, then types `query` into its search field and chooses `open`,
// skipping either when empty. Both happen before the page is shown, so the wait at the end covers
// the section finally chosen.
QWidget* dialog(const QString& section, bool compact, const QString& query = {}, const QString& open = {}) {
    auto* page = new Page;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    answerProfile();
    auto* view = new SettingsDialog(*account(page), section, compact, page);
    column->addWidget(view);
    if (!query.isEmpty()) view->findChild<QLineEdit*>(QStringLiteral("settingsSearch"))->setText(query);
    if (!open.isEmpty()) view->choose(open);
    // A section loads its figures once shown, and they arrive some turns later; the picture shows
    // them.
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->resize(952, 652);
    page->show();
    // Ready when no SEmpty reads exactly `Loading…`; with no SEmpty at all, none_of is true at
    // once, and other empty notes do not hold it up. The text has to match what the sections
    // write, ellipsis character included, or the wait ends too early.
    gallery::settle(
        [view] {
            const auto boxes = view->findChildren<SEmpty*>();
            return std::none_of(boxes.begin(), boxes.end(),
                                [](SEmpty* box) { return box->text() == QStringLiteral("Loading…"); });
        },
        2000);
    return page;
}

// The settings as the dialog window they open in: rounded corners clip the panes.
QWidget* framedWindow() {
    answerProfile();
    // The window needs the state in its constructor, so it cannot be the parent yet; the state
    // starts without one and is handed over straight after.
    AppState* state = account(nullptr);
    auto* window = new SettingsWindow(*state, QStringLiteral("general"), nullptr);
    state->setParent(window);
    return window;
}

// The settings window on another section than it opened at, with a failure's notice over it.
QWidget* windowWithNotice() {
    // The cast holds because framedWindow() makes a SettingsWindow; returning that window inside
    // another widget would break it.
    auto* window = static_cast<SettingsWindow*>(framedWindow());
    window->view()->choose(QStringLiteral("account"));
    auto* host = new NoticeHost(window);
    // The clock is fixed at zero before the notice is posted, so no time passes for it and it
    // cannot run out before it is drawn.
    host->setTimeSource([] { return qint64(0); });
    host->post({QStringLiteral("HTTP 400: The key was rejected by the provider"), 380, 4000});
    return window;
}

// `price` is Json so that it can be whole or fractional, as 1999 and 4999.5 are below. A null
// `interval` leaves the key out.
Json plan(const char* id, const char* name, Json price, const char* interval, const char* tagline,
          Json features) {
    Json p{{"id", id}, {"name", name}, {"price_inr", price}, {"tagline", tagline}, {"features", features}};
    if (interval) p["interval"] = interval;
    return p;
}

QWidget* plans(bool paymentsOpen) {
    auto* holder = new Page;
    AppState* state = account(holder);
    // `plus` is the plan the account from profile() is on, with a cheaper and a dearer one around
    // it, and the only one with an interval.
    const Json answer{{"plans",
                       {plan("free", "Free", 0, nullptr, "Intelligence for everyday tasks",
                             {"Chat with Morvik", "Five background tasks a day", "Standard voice"}),
                        plan("plus", "Plus", 1999, "year", "More of everything, for a whole year",
                             {"Unlimited chats", "Fifty background tasks a day",
                              "All voices and languages 🎙️", "Priority when it is busy"}),
                        plan("pro", "Pro", 4999.5, nullptr, "For people who hand Morvik their whole day",
                             {"Everything in Plus", "Unlimited background tasks", "The remote computer",
                              "Early features before anyone else"})}},
                      {"payments_open", paymentsOpen}};
    auto* view = new UpgradeDialog(*state, BillingPlans::fromJson(answer), nullptr);
    // A dialog made without a parent is a window of its own; setParent() drops the window flags,
    // so the layout can place it inside the holder.
    view->setParent(holder);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view);
    return holder;
}

} // namespace

namespace gallery {

void registerSettings() {
    add(QStringLiteral("settings/blocks"), blocks, QSize(680, 0));
    add(QStringLiteral("settings/dropdown-open"), openDropdown, QSize(300, 280));
    add(
        QStringLiteral("settings/dialog-wide"), [] { return dialog(QStringLiteral("storage"), false); },
        QSize(952, 652));
    add(QStringLiteral("settings/dialog-window"), framedWindow, QSize(952, 652));
    // Nothing is chosen after the dialog is built, unlike the compact picture below, which starts
    // on `general` and then chooses `security`.
    add(
        QStringLiteral("settings/dialog-compact-list"),
        [] { return dialog(QStringLiteral("storage"), true); }, QSize(700, 700));
    add(
        QStringLiteral("settings/dialog-compact-section"),
        [] { return dialog(QStringLiteral("general"), true, {}, QStringLiteral("security")); },
        QSize(700, 500));
    add(QStringLiteral("settings/dialog-notice"), windowWithNotice, QSize(952, 652));
    // The unclosed bracket would be an invalid pattern if the search text were read as a regular
    // expression.
    add(
        QStringLiteral("settings/dialog-no-match"),
        [] { return dialog(QStringLiteral("billing"), false, QStringLiteral("zzz (")); }, QSize(952, 652));
    // The plan pictures share the same three cards and differ in the payments flag and in width:
    // 960, 520 and 600 pixels.
    add(
        QStringLiteral("settings/plans-wide-open"), [] { return plans(true); }, QSize(960, 560));
    add(
        QStringLiteral("settings/plans-narrow-closed"), [] { return plans(false); }, QSize(520, 1180));
    // Stacked in a column: each card as high as its own content, all three in the picture.
    add(
        QStringLiteral("settings/plans-stacked-open"), [] { return plans(true); }, QSize(600, 1000));
}

} // namespace gallery
