/*
 * Registers gallery entries for the account section, the profile dialog, the help screen and the
 * report dialog. Builders make a state that points at the fake service, build the view on it and
 * return it in a page; those that need an answer route it first. Views that must react to
 * something are shown off screen, then driven by a click, an upload or a wait until they report a
 * result. Dialogs leave their first owner for the returned page, but that owner is kept as a
 * hidden child because it holds the state.
 */
#include "Gallery.h"
#include "support/FakeService.h"
#include "support/StateSetup.h"

#include "screens/HelpPageScreen.h"
#include "settings/ProfileDialog.h"
#include "settings/ReportDialog.h"
#include "settings/sections/SettingsSections.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// Gives each view the theme's background, read from the tokens at paint time.
class Page : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), KeltoThemeX::tokens().bg); }
};

// A null profile, the default, leaves the signed-in user unset. An empty object would not count as
// null and would still be parsed.
AppState* stateFor(QObject* owner, const Json& profile = Json()) {
    auto* state = new AppState(owner);
    state->api()->setBaseUrl(gallery::service().baseUrl());
    state->api()->setTokens(QStringLiteral("gallery"), QStringLiteral("gallery-refresh"));
    StateSetup::prefsLoaded(*state) = true;
    if (!profile.is_null()) StateSetup::me(*state) = Profile::fromJson(profile);
    return state;
}

// Uses long values to strain the layout. The two providers in braces become a JSON array, as they
// are plain strings and not key and value pairs.
Json fullProfile() {
    return Json{{"id", "usr_01HZX4Q8W2M5N7P9R3T6V8Y0AB"},
                {"display_name", "Priyanka Raghunathan-Venkataraman 🌿"},
                {"username", "priyanka.rv_1989"},
                {"email", "priyanka.raghunathan.venkataraman@example-longdomain.com"},
                {"byok_providers", {"google", "openai"}},
                {"created_at", "2024-02-11T09:30:00Z"}};
}

// The page owns the state, so the section and its data share one lifetime.
QWidget* accountSection(const Json& profile) {
    auto* page = new Page;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(28, 24, 28, 32);
    column->addWidget(findSettingsSection(QStringLiteral("account"))->build(*stateFor(page, profile)));
    column->addStretch();
    return page;
}

// A dialog drawn inside a page instead of over a window.
QWidget* inPage(QDialog* dialog, QWidget* owner) {
    // Takes the dialog out of `owner` before `owner` is put inside the page and hidden; left
    // there, the dialog would be hidden with it.
    dialog->setParent(nullptr);
    dialog->setWindowFlags(Qt::Widget);
    auto* page = new Page;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(dialog);
    column->addStretch();
    // Keeps the state alive for the dialog, since it is a child of `owner`, and ties its deletion
    // to the page.
    owner->setParent(page);
    owner->hide();
    return page;
}

// Draws the avatar in memory and returns it as a data URL, so the picture needs neither a file nor
// a route.
QString pictureUrl() {
    QImage image(112, 112, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 112);
    sky.setColorAt(0, QColor(0xFF60A5FA));
    sky.setColorAt(1, QColor(0xFFF59E0B));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(0xFF065F46));
    painter.setPen(Qt::NoPen);
    // The centre lies below the 112 pixel image: with a vertical radius of 50 the shape starts at
    // y = 70, so only its top shows, as a hill along the bottom edge.
    painter.drawEllipse(QPoint(56, 120), 70, 50);
    // Painting has to be finished before the image is read for saving.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// `then` runs after the page is shown, so it acts on a dialog that has been through its show and
// layout steps.
QWidget* profile(const Json& me, const std::function<void(ProfileDialog*)>& then = {}) {
    auto* owner = new Page;
    auto* dialog = new ProfileDialog(*stateFor(owner, me), owner);
    QWidget* page = inPage(dialog, owner);
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->show();
    if (then) then(dialog);
    return page;
}

QWidget* help(const QString& slug, const FakeReply& reply, bool wait) {
    // Has to come before the screen is created, so that the answer is ready whenever the screen
    // asks.
    gallery::service().route("GET", QStringLiteral("/api/help/") + slug, reply);
    auto* page = new Page;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* screen = new HelpPageScreen(*stateFor(page), slug, page);
    column->addWidget(screen);
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->resize(900, 640);
    page->show();
    // Either outcome ends the wait, so an error page does not hang it. With a held answer neither
    // would come, which is why the loading entry passes `wait` as false.
    if (wait) gallery::settle([screen] { return screen->loaded() || screen->error(); });
    return page;
}

// Brings together the Markdown the screen has to render: two heading levels, a list, bold text, a
// mail link and a web link.
const char* const terms = "# Terms of Service\n\n"
                          "These terms cover your use of Morvik AI on every device. By signing in you accept "
                          "them; if you do not, please stop using the service.\n\n"
                          "## Your account\n\n"
                          "- Keep your sign-in codes to yourself.\n"
                          "- You are responsible for what your agent does on your behalf, within the "
                          "permissions you grant it.\n"
                          "- Tell us at [help@morvik.example](mailto:help@morvik.example) if something looks "
                          "wrong 🙏.\n\n"
                          "## Payments\n\n"
                          "Plans are billed monthly in rupees. You can cancel at any time from **Settings → "
                          "Billing**; read more on [our pricing page](https://morvik.example/pricing).\n";

} // namespace

namespace gallery {

void registerProfileHelp() {
    add(
        QStringLiteral("profile-help/account-keys"), [] { return accountSection(fullProfile()); },
        QSize(640, 0));
    // Has neither a name nor providers, so the section must manage with the e-mail and id alone.
    add(
        QStringLiteral("profile-help/account-no-keys"),
        [] {
            return accountSection(Json{{"email", "asha@example.com"}, {"id", "u-7"}});
        },
        QSize(640, 0));
    add(QStringLiteral("profile-help/profile-letter"), [] { return profile(fullProfile()); });
    add(QStringLiteral("profile-help/profile-picture"), [] {
        Json me = fullProfile();
        me["avatar"] = json::toStd(pictureUrl());
        return profile(me);
    });
    add(QStringLiteral("profile-help/profile-too-large"), [] {
        return profile(Json{{"email", "asha@example.com"}}, [](ProfileDialog* dialog) {
            // Static, so the directory and the file in it outlast this callback, in case the
            // upload reads the file after it returns.
            static QTemporaryDir dir;
            QFile big(dir.filePath(QStringLiteral("holiday-panorama.png")));
            // Sets a length 1024 bytes past largePictureBytes without writing picture data; the
            // size alone matters here.
            if (big.open(QIODevice::WriteOnly)) big.resize(ProfileDialog::largePictureBytes + 1024);
            big.close();
            dialog->upload(big.fileName());
        });
    });
    add(
        QStringLiteral("profile-help/help-page"),
        [] {
            return help(QStringLiteral("terms"),
                        FakeReply::json(Json{{"markdown", terms}, {"title", "Terms of Service"}}), true);
        },
        QSize(900, 640));
    // The answer is held and not released, so the screen stays in its loading state.
    add(
        QStringLiteral("profile-help/help-loading"),
        [] {
            return help(QStringLiteral("slow"), FakeReply::json(Json{{"markdown", "x"}}).held(), false);
        },
        QSize(900, 400));
    add(
        QStringLiteral("profile-help/help-error"),
        [] {
            return help(QStringLiteral("missing"),
                        FakeReply::json(Json{{"detail", "This help page does not exist any more."}}, 404),
                        true);
        },
        QSize(900, 400));
    // The owner gets its size before the dialog is created, since the dialog is given it as an
    // argument and may measure it.
    add(QStringLiteral("profile-help/report"), [] {
        auto* owner = new Page;
        owner->resize(1280, 800);
        return inPage(new ReportDialog(*stateFor(owner), owner, owner), owner);
    });
    add(QStringLiteral("profile-help/report-error"), [] {
        // Routed before the click on send, so the report meets the 503 and not an unrouted path.
        gallery::service().route(
            "POST", QStringLiteral("/api/feedback"),
            FakeReply::json(Json{{"detail", "Reports are paused for a few minutes — please try again soon."}},
                            503));
        auto* owner = new Page;
        auto* dialog = new ReportDialog(*stateFor(owner), owner, owner);
        QWidget* page = inPage(dialog, owner);
        page->setAttribute(Qt::WA_DontShowOnScreen);
        page->show();
        // The text goes in before the click, so there is a report to send.
        dialog->findChild<QPlainTextEdit*>(QStringLiteral("reportText"))
            ->setPlainText(QStringLiteral("The dashboard froze after I switched to dark mode 🌙.\nSteps: open "
                                          "Money, switch the theme, scroll down."));
        dialog->findChild<QPushButton*>(QStringLiteral("reportSend"))->click();
        // Ends only when an error is set, so the routed answer must stay a failure.
        gallery::settle([dialog] { return dialog->error().has_value(); });
        return page;
    });
}

} // namespace gallery
