/*
 * Registers pictures of the security, parental and trusted-contact settings and of their dialogs.
 * section() builds a settings section on a fresh account, shows its page off screen and waits
 * until a given test finds the service's answer in it. dialogPage() lays a dialog inside a page
 * instead of a window and waits for nothing, as its data is passed in directly. Builders of
 * sections route their answer on the shared fake service just before building, because several
 * pictures ask the same path for different replies.
 */
#include "Gallery.h"
#include "support/FakeService.h"
#include "support/StateSetup.h"

#include "settings/sections/SecurityDialogs.h"
#include "settings/sections/SettingsSections.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Fills itself with the theme's background, reading the token at paint time, so the colour is that
// of the theme in force when it is drawn.
class Page : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), KeltoThemeX::tokens().bg); }
};

// Writes the account's fields directly, without a sign-in or a settings request. `owner` becomes
// the QObject parent and so frees the state. A null `profile` leaves `me` as AppState made it,
// whereas an empty object would be parsed.
AppState* account(QObject* owner, const Json& profile = Json(), const Json& settings = Json::object(),
                  bool locked = false) {
    auto* state = new AppState(owner);
    state->api()->setBaseUrl(gallery::service().baseUrl());
    state->api()->setTokens(QStringLiteral("gallery"), QStringLiteral("gallery-refresh"));
    StateSetup::settings(*state) = settings;
    StateSetup::settingsLocked(*state) = locked;
    StateSetup::prefsLoaded(*state) = true;
    if (!profile.is_null()) StateSetup::me(*state) = Profile::fromJson(profile);
    return state;
}

// A section shown off screen until `ready` holds for it, so the service's answer is drawn.
QWidget* section(const QString& id, const std::function<bool(QWidget*)>& ready, const Json& profile = Json(),
                 const Json& settings = Json::object(), bool locked = false) {
    auto* page = new Page;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(28, 24, 28, 32);
    column->setSpacing(0);
    // `id` must name a section that findSettingsSection knows, as the result is used at once. The
    // account belongs to the page, so it stays alive while the page does.
    QWidget* view = findSettingsSection(id)->build(*account(page, profile, settings, locked));
    column->addWidget(view);
    column->addStretch();
    // Set before show(), which would otherwise open a window on screen. The page still has to be
    // shown, since isVisible(), on which visible() relies, holds only when the ancestors are shown
    // too.
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->resize(640, 1400);
    page->show();
    gallery::settle([view, ready] { return ready(view); });
    return page;
}

// A missing child and a hidden one both give false, so a test can ask before the section has made
// the child.
bool visible(QWidget* view, const char* name) {
    auto* child = view->findChild<QWidget*>(QLatin1String(name));
    return child && child->isVisible();
}

// A dialog drawn inside a page instead of over a window.
QWidget* dialogPage(const std::function<QDialog*(AppState&, QWidget*)>& make) {
    auto* owner = new Page;
    QDialog* dialog = make(*account(owner), owner);
    // The dialog is cut loose from the parent it was made with. With Qt::Widget in place of its
    // window flags, the layout below can take it in as an ordinary child of `page`.
    dialog->setParent(nullptr);
    dialog->setWindowFlags(Qt::Widget);
    auto* page = new Page;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(dialog);
    column->addStretch();
    // `owner` holds the account the dialog was made with, so it must live on and joins the page.
    // Hiding it explicitly keeps page->show() from showing it too, with its filled background.
    owner->setParent(page);
    owner->hide();
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->show();
    return page;
}

// Six sessions of uneven shape: s1 and s4 carry IPv4 addresses, s2 an IPv6 one, and s3, s5 and s6
// none. s4 and s6 name HTTP client libraries instead of browsers.
Json sessions() {
    return Json::parse(R"([
      {"id": "s1", "device": "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 Version/17.4 Safari/605.1.15", "last_used_at": "2026-03-14T11:58:00Z", "ip": "203.0.113.24"},
      {"id": "s2", "device": "Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) Mobile/15E148 Safari/604.1", "last_used_at": "2026-03-13T20:10:00Z", "ip": "2001:db8:85a3::8a2e:370:7334"},
      {"id": "s3", "device": "Mozilla/5.0 (Windows NT 10.0; Win64; x64) Chrome/123.0 Safari/537.36 Edg/123.0", "last_used_at": "2026-02-02T09:00:00Z"},
      {"id": "s4", "device": "python-requests/2.31", "last_used_at": "2026-03-14T08:00:00Z", "ip": "198.51.100.7"},
      {"id": "s5", "device": "Mozilla/5.0 (Linux; Android 14; Pixel 8) Chrome/123.0 Mobile Safari/537.36", "last_used_at": "2025-11-20T10:00:00Z"},
      {"id": "s6", "device": "okhttp/4.12", "last_used_at": "2026-03-10T10:00:00Z"}
    ])");
}

// The same six entries parsed, for a dialog that is handed its list. The range-for keeps the
// temporary from sessions() alive through the loop.
QList<SessionInfo> sessionList() {
    QList<SessionInfo> out;
    for (const Json& item : sessions())
        out << SessionInfo::fromJson(item);
    return out;
}

// A false flag leaves its key out instead of sending an empty array. The members are a linked teen
// with controls, an invited teen with an empty name and a linked parent; the second invitation has
// no from_name.
Json family(bool members, bool invitations) {
    Json out = Json::object();
    if (members)
        out["members"] = Json::parse(R"([
          {"id": "m1", "name": "Anya Kapoor-Srinivasan 🌻", "email": "anya.kapoor.srinivasan@example.com", "role": "teen", "status": "linked",
           "controls": {"quiet_hours": "22:00-06:00", "voice": false}},
          {"id": "m2", "name": "", "email": "kabir@example.com", "role": "teen", "status": "invited"},
          {"id": "m3", "name": "Meera", "email": "meera@example.com", "role": "parent", "status": "linked"}
        ])");
    if (invitations)
        out["invitations"] = Json::parse(R"([
          {"id": "i1", "from_name": "Rohan", "from_email": "rohan.kapoor@example.com", "role": "teen"},
          {"id": "i2", "from_email": "grandma.who.has.a.rather.long.address@example.com", "role": "parent"}
        ])");
    return out;
}

} // namespace

namespace gallery {

void registerSecuritySections() {
    // The settings dialog's own pages get realistic answers too.
    service().routeFallback("GET", QStringLiteral("/api/me/sessions"), FakeReply::json(sessions()));
    service().routeFallback("GET", QStringLiteral("/api/me/family"), FakeReply::json(family(true, false)));
    service().routeFallback("GET", QStringLiteral("/api/me/trusted-contact"),
                            FakeReply::json(Json{{"contact", nullptr}}));

    // Ready once the sessions button reads something other than 0; a button that does not exist
    // yet counts as not ready.
    const auto counted = [](QWidget* view) {
        auto* count = view->findChild<QAbstractButton*>(QStringLiteral("securitySessionsChevron"));
        return count && count->text() != QStringLiteral("0");
    };
    add(
        QStringLiteral("security/with-password"),
        [counted] {
            service().route("GET", QStringLiteral("/api/me/sessions"), FakeReply::json(sessions()));
            return section(QStringLiteral("security"), counted,
                           Json{{"has_password", true},
                                {"totp_enabled", true},
                                {"email", "priya.raghunathan.longname@example.com"}});
        },
        QSize(640, 0));
    add(
        QStringLiteral("security/no-password"),
        [] {
            service().route("GET", QStringLiteral("/api/me/sessions"), FakeReply::json(Json::array()));
            // The list is empty here, so there is no figure above 0 for `counted` to wait for;
            // this test looks at the requests the service has counted instead. The profile leaves
            // has_password and totp_enabled out rather than setting them to false.
            return section(
                QStringLiteral("security"),
                [](QWidget*) { return service().count("GET", QStringLiteral("/api/me/sessions")) > 0; },
                Json{{"email", "z@example.com"}});
        },
        QSize(640, 0));
    // The sessions go straight to the dialog, so no answer is routed; the empty picture below
    // passes {} in their place.
    add(QStringLiteral("security/sessions-dialog"), [] {
        return dialogPage(
            [](AppState& s, QWidget* parent) { return makeSessionsDialog(s, sessionList(), {}, parent); });
    });
    add(QStringLiteral("security/sessions-empty"), [] {
        return dialogPage([](AppState& s, QWidget* parent) { return makeSessionsDialog(s, {}, {}, parent); });
    });
    add(QStringLiteral("security/password-dialog"), [] {
        return dialogPage([](AppState& s, QWidget* parent) { return makePasswordDialog(s, true, parent); });
    });
    add(QStringLiteral("security/totp-setup"), [] {
        return dialogPage([](AppState& s, QWidget* parent) {
            return makeTotpSetupDialog(
                s,
                TotpSetup{QStringLiteral("JBFHX9CSUMMI2IFVJBFHX9CSUMMI2IFV"),
                          QStringLiteral("otpauth://totp/Morvik%20AI:priya?secret=JBFHX9CSUMMI2IFV")},
                parent);
        });
    });

    // One test for two pictures: parental/family is answered with members only and
    // parental/invitation with invitations only, so either block in view shows that the answer is
    // in.
    const auto familyShown = [](QWidget* view) {
        return visible(view, "parentalFamily") || visible(view, "parentalInvitations");
    };
    add(
        QStringLiteral("parental/family"),
        [familyShown] {
            service().route("GET", QStringLiteral("/api/me/family"), FakeReply::json(family(true, false)));
            return section(QStringLiteral("parental"), familyShown);
        },
        QSize(640, 0));
    add(
        QStringLiteral("parental/invitation"),
        [familyShown] {
            service().route("GET", QStringLiteral("/api/me/family"), FakeReply::json(family(false, true)));
            return section(QStringLiteral("parental"), familyShown);
        },
        QSize(640, 0));
    add(
        QStringLiteral("parental/locked"),
        [] {
            service().route("GET", QStringLiteral("/api/me/family"),
                            FakeReply::json(Json{{"members", Json::array({Json{{"id", "p"},
                                                                               {"name", "Meera"},
                                                                               {"email", "meera@example.com"},
                                                                               {"role", "parent"},
                                                                               {"status", "linked"}}})}}));
            // account() skips the null profile, which stands here to reach the two arguments after
            // it. The lock is a flag of the state, separate from the values under `parental`.
            return section(
                QStringLiteral("parental"), [](QWidget* view) { return visible(view, "parentalFamily"); },
                Json(),
                Json{{"parental",
                      {{"quiet_hours", "21:30-06:30"}, {"reduce_sensitive", true}, {"image_search", false}}}},
                true);
        },
        QSize(640, 0));
    add(QStringLiteral("parental/controls-dialog"), [] {
        return dialogPage([](AppState& s, QWidget* parent) {
            // Index 0 is m1, the linked teen and the one member with a `controls` object, so
            // reordering family() would change this picture.
            return makeTeenControlsDialog(s, FamilyMember::fromJson(family(true, false)["members"][0]), {},
                                          parent);
        });
    });
    add(QStringLiteral("parental/invite-dialog"),
        [] { return dialogPage([](AppState&, QWidget* parent) { return makeInviteDialog(parent); }); });

    // True when no loading label is visible, whatever came back, so it serves the empty, filled
    // and failed pictures alike. A view with no such child passes too.
    const auto loaded = [](QWidget* view) { return !visible(view, "loading"); };
    add(
        QStringLiteral("trusted/empty"),
        [loaded] {
            service().route("GET", QStringLiteral("/api/me/trusted-contact"),
                            FakeReply::json(Json{{"contact", nullptr}}));
            return section(QStringLiteral("trusted"), loaded);
        },
        QSize(640, 0));
    add(
        QStringLiteral("trusted/card"),
        [loaded] {
            service().route("GET", QStringLiteral("/api/me/trusted-contact"),
                            FakeReply::json(Json{{"contact",
                                                  {{"name", "Asha Venkataraman"},
                                                   {"relationship", "Sister"},
                                                   {"email", "asha.venkataraman@example.com"},
                                                   {"phone", "+91 98765 43210"}}}}));
            return section(QStringLiteral("trusted"), loaded);
        },
        QSize(640, 0));
    add(
        QStringLiteral("trusted/load-error"),
        [loaded] {
            // The 503 status makes this a failed request; the JSON body carries the message under
            // `detail`.
            service().route(
                "GET", QStringLiteral("/api/me/trusted-contact"),
                FakeReply::json(Json{{"detail", "Trusted contacts are unavailable right now"}}, 503));
            return section(QStringLiteral("trusted"), loaded);
        },
        QSize(640, 0));
    add(QStringLiteral("trusted/edit-dialog"), [] {
        return dialogPage([](AppState&, QWidget* parent) {
            return makeTrustedContactDialog(TrustedContact{QStringLiteral("Asha"), QStringLiteral("Sister"),
                                                           QStringLiteral("asha@example.com"), QString()},
                                            parent);
        });
    });
}

} // namespace gallery
