#include "Gallery.h"
#include "support/StateSetup.h"

#include "screens/topbar/ChatSearch.h"
#include "screens/topbar/LanguagePicker.h"
#include "screens/topbar/LocationGate.h"
#include "screens/topbar/LocationPill.h"
#include "screens/topbar/Rail.h"
#include "screens/topbar/TopBar.h"
#include "state/AppState.h"
#include "support/RouterOf.h"
#include "theme/KeltoThemeX.h"
#include "ui/NoticeHost.h"
#include "ui/SoftShadow.h"
#include "ui/ThemeFollow.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The page background behind a bar or a row of pills.
class Page : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), KeltoThemeX::tokens().bg); }
};

// A state of a signed-in account whose profile and settings are loaded, with an open chat, two
// new ideas and three unread notifications; owned by `owner`.
AppState* account(QObject* owner, const Json& hidden = Json::array()) {
    qputenv("MORVIK_TEST_MODE", "1");
    auto* state = new AppState(owner);
    StateSetup::me(*state) =
        Profile::fromJson(Json{{"display_name", "Asha Rao"}, {"features_hidden", hidden}});
    StateSetup::settings(*state) =
        Json{{"general", {{"language", "en"}}},
             {"data_controls", {{"location", {{"enabled", true}, {"city", "Gurugram, Haryana"}}}}}};
    StateSetup::prefsLoaded(*state) = true;
    StateSetup::mind(*state) = QStringLiteral("smart");
    Thread thread;
    thread.id = QStringLiteral("t1");
    thread.title = QStringLiteral("Packing list for a week in Goa");
    StateSetup::currentThread(*state) = thread;
    StateSetup::ideas(*state) = {Idea::fromJson(Json{{"id", "i1"}, {"status", "new"}}),
                                 Idea::fromJson(Json{{"id", "i2"}, {"status", "new"}})};
    for (int i = 0; i < 3; ++i) {
        AppNotification n;
        n.id = QString::number(i);
        StateSetup::notifications(*state).append(n);
    }
    return state;
}

QWidget* topBar(bool wide, bool known) {
    auto* page = new Page;
    AppState* state = account(page);
    if (!known) StateSetup::me(*state).reset();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new TopBar(*state, routerOf(*state), wide, page));
    return page;
}

// A picker with its menu opened below it (drawn as the menu would show).
QWidget* openPicker(bool mind) {
    auto* page = new Page;
    AppState* state = account(page);
    auto* bar = new TopBar(*state, routerOf(*state), true, page);
    auto* picker =
        bar->findChild<QToolButton*>(mind ? QStringLiteral("mindPicker") : QStringLiteral("languagePicker"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bar);
    column->addStretch();
    auto* shown = new QLabel(page);
    QMenu* menu = picker->menu();
    menu->ensurePolished();
    menu->adjustSize();
    shown->setPixmap(menu->grab());
    // Drawn again after a theme switch, as the menu would then show.
    ui::followTheme(shown, [shown, menu] { shown->setPixmap(menu->grab()); });
    shown->adjustSize();
    // The menu drops from its button's lower left corner, as it opens on screen; placed once the
    // bar has its width.
    QMetaObject::invokeMethod(
        page,
        [page, picker, shown] {
            // Its panel, not the room left around it for its shadow, lines up with the button.
            shown->move(picker->mapTo(page, QPoint(0, picker->height() + 2)) -
                        QPoint(ui::shadowSpread, ui::shadowSpread));
            shown->raise();
        },
        Qt::QueuedConnection);
    return page;
}

QWidget* rail() {
    auto* page = new Page;
    AppState* state = account(page);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new Rail(*state, {}, page));
    row->addStretch();
    return page;
}

// The pill as it reads with no location, with a city, while locating and without a city name.
QWidget* pills() {
    auto* page = new Page;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(12, 8, 12, 8);
    const Json stored[] = {Json{{"enabled", false}}, Json{{"enabled", true}, {"city", "Gurugram, Haryana"}},
                           Json{{"enabled", true}, {"city", "Pune"}}, Json{{"enabled", true}}};
    for (int i = 0; i < 4; ++i) {
        AppState* state = account(page);
        StateSetup::settings(*state) = Json{{"data_controls", {{"location", stored[i]}}}};
        StateSetup::locating(*state) = i == 2;
        row->addWidget(new LocationPill(*state, page));
    }
    row->addStretch();
    return page;
}

// The gate as the shell opens it; `typed` goes into the city field and is saved at once, so that a
// one-letter city shows the gate's error.
QWidget* gate(bool locating, const QString& typed = {}) {
    auto holder = std::make_unique<QWidget>();
    AppState* state = account(nullptr);
    StateSetup::settings(*state) = Json::object();
    StateSetup::locating(*state) = locating;
    showLocationGate(holder.get(), *state);
    auto* dialog = holder->findChild<QDialog*>();
    dialog->setParent(nullptr);
    dialog->setModal(false);
    state->setParent(dialog);
    // Taken out of its holder, the dialog lost the colours its children were given; as after a
    // theme switch, they take them again.
    Q_EMIT KeltoThemeX::instance()->changed();
    if (!typed.isEmpty()) {
        dialog->findChild<QLineEdit*>(QStringLiteral("gateCity"))->setText(typed);
        dialog->findChild<QPushButton*>(QStringLiteral("gateSaveCity"))->click();
    }
    return dialog;
}

// The quick chat search over a thread list, with `query` typed.
QWidget* chatSearch(const QString& query) {
    QList<Thread> threads;
    const char* const titles[] = {
        "Packing list for a week in Goa 🏖️",
        "Quarterly spending review: where did the money go in October, November and "
        "December, and what can be cut",
        "Intro e-mail to Priya",
        "Lisbon trip next week",
        "Plan the kitchen remodel",
        "Untitled draft",
        "Weekly groceries"};
    for (int i = 0; i < 7; ++i) {
        Thread thread;
        thread.id = QStringLiteral("t%1").arg(i);
        if (i != 5) thread.title = QString::fromUtf8(titles[i]);
        threads << thread;
    }
    auto* dialog = new ChatSearchDialog(threads, nullptr);
    dialog->findChild<QLineEdit*>(QStringLiteral("chatSearchField"))->setText(query);
    return dialog;
}

} // namespace

namespace gallery {

void registerTopBar() {
    add(
        QStringLiteral("topbar/chat-search"), [] { return chatSearch(QString()); }, QSize(560, 0));
    add(
        QStringLiteral("topbar/chat-search-typed"), [] { return chatSearch(QStringLiteral("li")); },
        QSize(560, 0));
    add(
        QStringLiteral("topbar/chat-search-none"), [] { return chatSearch(QStringLiteral("mortgage")); },
        QSize(560, 0));
    add(
        QStringLiteral("topbar/wide"), [] { return topBar(true, true); }, QSize(1200, 52));
    add(
        QStringLiteral("topbar/narrow-before-the-profile"), [] { return topBar(false, false); },
        QSize(700, 52));
    add(
        QStringLiteral("topbar/mind-menu"), [] { return openPicker(true); }, QSize(1200, 300));
    add(
        QStringLiteral("topbar/language-menu"), [] { return openPicker(false); }, QSize(1200, 260));
    add(
        QStringLiteral("topbar/rail"), [] { return rail(); }, QSize(120, 560));
    add(QStringLiteral("topbar/location-pills"), [] { return pills(); });
    add(QStringLiteral("topbar/location-gate"), [] { return gate(false); });
    add(QStringLiteral("topbar/location-gate-error"), [] { return gate(false, QStringLiteral("G")); });
    add(QStringLiteral("topbar/location-gate-locating"), [] { return gate(true); });
}

} // namespace gallery
