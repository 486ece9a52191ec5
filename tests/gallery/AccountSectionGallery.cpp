/*
 * Registers gallery pages that draw the account sections and dialogs of the settings against one
 * shared fake service. An entry's function routes the answer it needs, if any, builds the widget
 * and returns it once it has settled. Sections go through section(), often by way of routed(), and
 * dialogs through dialogPage(); both get their AppState from account(). Because the service is
 * shared, a route has to be set before the widget that asks for it is built.
 */
#include "Gallery.h"
#include "support/FakeService.h"
#include "support/StateSetup.h"

#include "base/Clock.h"
#include "settings/sections/AccountDialogs.h"
#include "settings/sections/AccountKit.h"
#include "settings/sections/SettingsSections.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPainter>
#include <QTimeZone>
#include <QVBoxLayout>

namespace {

// Fills itself with the theme's background colour, over which the section or dialog is drawn.
class Page : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), KeltoThemeX::tokens().bg); }
};

// Makes a state that looks signed in and loaded. The tokens are made up, and the settings and
// profile are put in directly instead of being fetched. A null profile, the default, leaves the
// state's own value as it was.
AppState* account(QObject* owner, const Json& settings = Json::object(), const Json& profile = Json()) {
    auto* state = new AppState(owner);
    state->api()->setBaseUrl(gallery::service().baseUrl());
    state->api()->setTokens(QStringLiteral("gallery"), QStringLiteral("gallery-refresh"));
    StateSetup::settings(*state) = settings;
    StateSetup::prefsLoaded(*state) = true;
    if (!profile.is_null()) StateSetup::me(*state) = Profile::fromJson(profile);
    return state;
}

// Shown off screen until `done` holds, so the service's answer is drawn.
void showUntil(QWidget* page, const std::function<bool()>& done) {
    // With this attribute show() still runs the layout and sends the show events, but no window
    // appears.
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->resize(640, 1400);
    page->show();
    gallery::settle(done);
}

// Gives false both while the loader waits and when the view has no loader, which is why section()
// tests for the second case separately.
bool arrived(QWidget* view) {
    auto* loader = view->findChild<account::LoadedView*>();
    return loader && loader->arrived();
}

// A section of the account area with `answer` for its figures (the path is routed before).
QWidget* section(const QString& id, const Json& settings = Json::object(), const Json& profile = Json()) {
    auto* page = new Page;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(28, 24, 28, 32);
    column->setSpacing(0);
    AppState* state = account(page, settings, profile);
    // The id has to name a known section, as the result of the lookup is used directly.
    QWidget* view = findSettingsSection(id)->build(*state);
    column->addWidget(view);
    // The stretch takes the spare height, so the section stays at the top instead of being pulled
    // apart.
    column->addStretch();
    // A section without figures to load has none to wait for.
    showUntil(page, [view] { return !view->findChild<account::LoadedView*>() || arrived(view); });
    // The wait above asks nothing of a section without a loader, so the API's answers are settled
    // here as well.
    gallery::settleAnswers(*state->api());
    return page;
}

QWidget* routed(const QString& id, const QString& path, const FakeReply& reply) {
    // Routed first, because the view may send its request as soon as section() builds or shows it.
    gallery::service().route("GET", path, reply);
    return section(id);
}

// A dialog drawn inside a page instead of over a window, after its list arrived.
QWidget* dialogPage(const std::function<QDialog*(AppState&, QWidget*)>& make, bool waitForList = true) {
    // The dialog needs a state and a parent before the final page exists, so a first Page provides
    // both. The dialog is then moved into a second page, and the first one stays on as its hidden
    // child, because it owns the state the dialog may still use.
    auto* owner = new Page;
    QDialog* dialog = make(*account(owner), owner);
    dialog->setParent(nullptr);
    // A QDialog is a window even when it has a parent; as a plain widget it can be laid out inside
    // the page.
    dialog->setWindowFlags(Qt::Widget);
    auto* page = new Page;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(dialog);
    column->addStretch();
    owner->setParent(page);
    // Without this the first page would be shown along with the second, on top of the dialog.
    owner->hide();
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->show();
    if (waitForList) {
        // The list counts as arrived once no visible spinner is left, and a dialog without a
        // spinner passes at once. Dialogs that fetch no list pass waitForList as false.
        gallery::settle([dialog] {
            auto* spinner = dialog->findChild<QWidget*>(QStringLiteral("listSpinner"));
            return !spinner || !spinner->isVisible();
        });
    }
    return page;
}

// The days add up to the total (12 + 31 + 0 + 44 + 57 + 28 + 42 = 214), and so do the minds (150 +
// 41 + 20 + 3). Keep them in step when changing a figure. The day with 0 turns and the long
// category name are there to be seen in the drawing.
const char* const analytics = R"({
  "turns": 214,
  "turns_by_day": [
    {"day": "2026-03-08", "n": 12}, {"day": "2026-03-09", "n": 31}, {"day": "2026-03-10", "n": 0},
    {"day": "2026-03-11", "n": 44}, {"day": "2026-03-12", "n": 57}, {"day": "2026-03-13", "n": 28},
    {"day": "2026-03-14", "n": 42}],
  "by_mind": [{"mind": "auto", "n": 150}, {"mind": "deep", "n": 41}, {"mind": "fast", "n": 20},
              {"mind": "research_long", "n": 3}],
  "category_activity": [{"category": "Money and bills 💸", "n": 61}, {"category": "Health", "n": 23},
                        {"category": "Travel plans for the long weekend in the hills with the family", "n": 9}],
  "tool_activity": [{"tool": "web_search", "n": 88}, {"tool": "send_email_draft", "n": 12},
                    {"tool": "read_file", "n": 4}]
})";

// Has a fractional use, 12.9 of 50, and a reset time in UTC that belongs with the fixed clock of
// the usage-limit page.
const char* const usageLimited = R"({
  "daily": {"limit": 50, "used": 12.9},
  "month": {"turns": 431, "input_tokens": 2345678, "output_tokens": 48210, "resets_at": "2026-04-01T00:00:00Z"},
  "background_tasks": 17,
  "credits": {"available": 2}
})";

// Here the daily limit is null while use is still counted, the month has no reset time, and the
// token counts lie on either side of a thousand.
const char* const usageUnlimited = R"({
  "daily": {"limit": null, "used": 80},
  "month": {"turns": 1204, "input_tokens": 999, "output_tokens": 1500},
  "background_tasks": 0,
  "credits": {"available": 0}
})";

Json storedItems(bool images) {
    if (images)
        return Json::array({Json{{"id", "i1"},
                                 {"name", "beach-sunset 🏖️.jpg"},
                                 {"size", 3481221},
                                 {"created_at", "2026-03-12T08:00:00Z"}},
                            Json{{"id", "i2"},
                                 {"name", "receipt.png"},
                                 {"size", 81234},
                                 {"created_at", "2026-01-02T08:00:00Z"}}});
    Json out = Json::array();
    const char* names[] = {"Q4 statement — HDFC savings account, October to December, all pages.pdf",
                           "notes.txt",
                           "lease-agreement-signed.pdf",
                           "budget 2026.xlsx",
                           "itinerary.docx",
                           "passport-scan.pdf",
                           "medical report.pdf"};
    int i = 0;
    for (const char* name : names) {
        // Sizes grow with i: the first file has 1024 * 37 = 37888 bytes, the seventh 1024 * (37 +
        // 6 * 911) = 5635072. The remainder i % 5 keeps the day between 10 and 14, so the sixth
        // and seventh files repeat the first two dates.
        out.push_back(Json{{"id", "f" + std::to_string(i)},
                           {"name", name},
                           {"size", 1024 * (37 + i * 911)},
                           {"created_at", "2026-03-1" + std::to_string(i % 5) + "T09:00:00Z"}});
        ++i;
    }
    return out;
}

Json storageAnswer(bool empty) {
    if (empty)
        return Json{{"used_bytes", 0},
                    {"quota_bytes", 1073741824},
                    {"files", {{"bytes", 0}, {"count", 0}, {"items", Json::array()}}},
                    {"images", {{"bytes", 0}, {"count", 0}, {"items", Json::array()}}}};
    // The counts match the lists from storedItems(), and the image bytes are the sum of its two
    // images (3481221 + 81234 = 3562455). The file bytes and the total are set figures, not sums;
    // the total is about 38% of the quota.
    return Json{{"used_bytes", 412316860},
                {"quota_bytes", 1073741824},
                {"files", {{"bytes", 389000000}, {"count", 7}, {"items", storedItems(false)}}},
                {"images", {{"bytes", 3562455}, {"count", 2}, {"items", storedItems(true)}}}};
}

// The second link has no title and the first a long one, so both kinds of row are drawn.
const char* const links = R"([
  {"title": "Trip to Goa — packing list and the hotel shortlist for the first week of April", "url": "https://morvik.example/s/8f2k", "created_at": "2026-03-12T10:00:00Z", "token": "8f2k"},
  {"url": "https://morvik.example/s/z9", "created_at": "2026-01-02T10:00:00Z", "token": "z9"},
  {"title": "Budget 💰", "url": "https://morvik.example/s/q1", "created_at": "2026-03-14T11:58:00Z", "token": "q1"}
])";

// The second chat leaves out its title, as one of the links does.
const char* const archivedChats = R"([
  {"id": "t1", "title": "Tax questions for FY 2025-26", "archived_at": "2026-03-10T10:00:00Z"},
  {"id": "t2", "archived_at": "2026-02-01T10:00:00Z"},
  {"id": "t3", "title": "Plan a birthday for a seven-year-old who loves dinosaurs and trains 🦕🚂", "archived_at": "2026-03-14T09:00:00Z"}
])";

} // namespace

namespace gallery {

void registerAccountSections() {
    // Other pages that show these sections (the settings dialog) get realistic figures.
    service().routeFallback("GET", QStringLiteral("/api/me/storage"), FakeReply::json(storageAnswer(false)));
    service().routeFallback("GET", QStringLiteral("/api/me/usage"),
                            FakeReply::json(Json::parse(usageLimited)));
    service().routeFallback("GET", QStringLiteral("/api/me/analytics"),
                            FakeReply::json(Json::parse(analytics)));

    add(
        QStringLiteral("account/analytics"),
        [] {
            return routed(QStringLiteral("analytics"), QStringLiteral("/api/me/analytics"),
                          FakeReply::json(Json::parse(analytics)));
        },
        QSize(640, 0));
    add(
        QStringLiteral("account/analytics-empty"),
        [] {
            // Only the zero total is sent: the lists by day, mind, category and tool are absent,
            // not empty.
            return routed(QStringLiteral("analytics"), QStringLiteral("/api/me/analytics"),
                          FakeReply::json(Json{{"turns", 0}}));
        },
        QSize(640, 0));
    add(
        QStringLiteral("account/loader-error"),
        [] {
            // A 503 with a detail text takes the place of the figures, to draw the loader's error.
            return routed(
                QStringLiteral("analytics"), QStringLiteral("/api/me/analytics"),
                FakeReply::json(Json{{"detail", "Analytics are taking a break — try again soon"}}, 503));
        },
        QSize(640, 0));
    add(
        QStringLiteral("account/usage-limit"),
        [] {
            // Fixed at 2 days, 3 hours and 45 minutes before the reset time in usageLimited, so
            // text that depends on the time left does not change from run to run.
            Clock::setSource([] { return QDateTime(QDate(2026, 3, 29), QTime(20, 15), QTimeZone::utc()); });
            QWidget* page = routed(QStringLiteral("usage"), QStringLiteral("/api/me/usage"),
                                   FakeReply::json(Json::parse(usageLimited)));
            // Dropped only now, after routed() has settled the page, and before another page can
            // be drawn with the fixed time.
            Clock::setSource({});
            return page;
        },
        QSize(640, 0));
    add(
        QStringLiteral("account/usage-unlimited"),
        [] {
            return routed(QStringLiteral("usage"), QStringLiteral("/api/me/usage"),
                          FakeReply::json(Json::parse(usageUnlimited)));
        },
        QSize(640, 0));
    add(
        QStringLiteral("account/storage"),
        [] {
            return routed(QStringLiteral("storage"), QStringLiteral("/api/me/storage"),
                          FakeReply::json(storageAnswer(false)));
        },
        QSize(640, 0));
    add(
        QStringLiteral("account/storage-empty"),
        [] {
            // The items are empty arrays and the counts 0, but the quota stays the same as on the
            // full page.
            return routed(QStringLiteral("storage"), QStringLiteral("/api/me/storage"),
                          FakeReply::json(storageAnswer(true)));
        },
        QSize(640, 0));
    add(QStringLiteral("account/files"), [] {
        // The dialog takes StoredFile values, not JSON, so the items go through
        // StorageFigures::read(). Its result is used directly, so the JSON has to stay in a form
        // the reader accepts.
        const QList<StoredFile> files =
            StorageFigures::read(Json{{"files", {{"items", storedItems(false)}}}})->files.items;
        return dialogPage(
            [files](AppState& s, QWidget* parent) {
                return makeFilesDialog(s, QStringLiteral("Files"), files, {}, parent);
            },
            false);
    });
    add(QStringLiteral("account/files-empty"), [] {
        return dialogPage(
            [](AppState& s, QWidget* parent) {
                return makeFilesDialog(s, QStringLiteral("Images"), {}, {}, parent);
            },
            false);
    });
    // No profile is passed, so the section draws from the one a new state starts with.
    add(
        QStringLiteral("account/billing-free"), [] { return section(QStringLiteral("billing")); },
        QSize(640, 0));
    add(
        QStringLiteral("account/billing-byok"),
        [] {
            // The plan reaches the section through the profile, not through a route.
            return section(
                QStringLiteral("billing"), Json::object(),
                Json{{"tier", "byok"},
                     {"plan",
                      {{"name", "Own key"}, {"tagline", "Bring your provider's key; no turn limit"}}}});
        },
        QSize(640, 0));
    add(
        QStringLiteral("account/data-controls"),
        [] {
            // Sets each value outright, whereas the defaults page below passes an empty object and
            // so shows the section with these keys absent.
            return section(
                QStringLiteral("data"),
                Json{{"data_controls",
                      {{"improve_model", false},
                       {"location",
                        {{"enabled", true}, {"lat", 19.07}, {"lon", 72.87}, {"city", "Mumbai"}}}}}});
        },
        QSize(640, 0));
    add(
        QStringLiteral("account/data-controls-defaults"), [] { return section(QStringLiteral("data")); },
        QSize(640, 0));
    add(QStringLiteral("account/shared-links"), [] {
        // The pages with links and without use the same path, so each sets its own answer just
        // before its dialog is made and does not depend on which ran first.
        service().route("GET", QStringLiteral("/api/me/shares"), FakeReply::json(Json::parse(links)));
        return dialogPage(makeSharedLinksDialog);
    });
    add(QStringLiteral("account/shared-links-empty"), [] {
        service().route("GET", QStringLiteral("/api/me/shares"), FakeReply::json(Json::array()));
        return dialogPage(makeSharedLinksDialog);
    });
    add(QStringLiteral("account/archived-chats"), [] {
        service().route("GET", QStringLiteral("/api/threads/archived"),
                        FakeReply::json(Json::parse(archivedChats)));
        return dialogPage(makeArchivedChatsDialog);
    });
    add(QStringLiteral("account/archived-chats-error"), [] {
        service().route(
            "GET", QStringLiteral("/api/threads/archived"),
            FakeReply::json(Json{{"detail", "Archived chats could not be listed right now"}}, 500));
        // The wait looks at the spinner and not at the rows, so it can end on a failed request
        // too.
        return dialogPage(makeArchivedChatsDialog);
    });
    add(QStringLiteral("account/improve-dialog"), [] {
        // This dialog needs no state, so the one dialogPage() makes is ignored.
        return dialogPage([](AppState&, QWidget* parent) { return makeImproveDialog(parent); }, false);
    });
    add(QStringLiteral("account/marketing-dialog"), [] {
        return dialogPage(
            [](AppState& s, QWidget* parent) {
                // Put in before the dialog is made, so that it is built with marketing on for push
                // and email and tips for push alone.
                StateSetup::settings(s) =
                    Json{{"notifications", {{"marketing", {"push", "email"}}, {"tips", {"push"}}}}};
                return makeMarketingDialog(s, parent);
            },
            false);
    });
}

} // namespace gallery
