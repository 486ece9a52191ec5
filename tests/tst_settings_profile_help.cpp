#include "screens/HelpPageScreen.h"
#include "screens/conversation/MarkdownView.h"
#include "screens/conversation/RichTextBlock.h"
#include "screens/sidebar/AccountMenu.h"
#include "settings/ProfileDialog.h"
#include "settings/ReportDialog.h"
#include "settings/blocks/SRow.h"
#include "settings/sections/SettingsSections.h"
#include "state/SupportCalls.h"
#include "support/FakeFilePicker.h"
#include "support/FakeLinkOpener.h"
#include "support/OffscreenWindows.h"
#include "support/RouterOf.h"
#include "support/SectionWindow.h"
#include "support/StateTestBed.h"
#include "support/TestCase.h"
#include "ui/Navigator.h"
#include "ui/NoticeHost.h"
#include "ui/Pictures.h"
#include "ui/UserAvatar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// The profile's dialogs and the help page fit a shorter window.
struct Window : SectionWindow {
    explicit Window(QWidget* view, QSize size = {760, 1200})
        : SectionWindow(view, size) {}
};
using shownwidgets::shown;

QString textOf(const QString& name) {
    if (auto* label = shown<QLabel>(name)) return label->text();
    if (auto* button = shown<QAbstractButton>(name)) return button->text();
    return QStringLiteral("<none>");
}

void click(const QString& name) {
    auto* button = shown<QAbstractButton>(name);
    QVERIFY2(button, qPrintable(name));
    QVERIFY2(button->isEnabled(), qPrintable(name));
    button->click();
}

// The titles of the section's visible rows named `prefix…`, in order.
QStringList rowTitles(QWidget* section, const QString& prefix) {
    QStringList out;
    for (SRow* row : section->findChildren<SRow*>())
        if (row->isVisible() && row->objectName().startsWith(prefix))
            out << row->findChild<QLabel*>(QStringLiteral("sRowTitle"))->text();
    return out;
}

QStringList buttonTexts(QWidget* section, const QString& prefix) {
    QStringList out;
    for (QAbstractButton* button : section->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->objectName().startsWith(prefix)) out << button->text();
    return out;
}

// A file of `size` bytes named `name` in `dir`.
QString fileOf(const QTemporaryDir& dir, const QString& name, qint64 size) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.resize(size);
    return file.fileName();
}

QMenu* menuNamed(const QString& name) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->objectName() == name && menu->isVisible())
            return menu;
    return nullptr;
}

QAction* actionNamed(QMenu* menu, const QString& name) {
    for (QAction* action : menu->actions())
        if (action->objectName() == name) return action;
    return nullptr;
}

} // namespace

// The account section, the profile dialog, the help pages, the problem report and the account
// and help menus.
class TstSettingsProfileHelp : public TestCase, public StateTestBed {
    Q_OBJECT

    FakeFilePicker picker;
    FakeLinkOpener opener;

    QStringList calls() const {
        QStringList out;
        for (const FakeRequest& r : service->requests())
            out << QString::fromLatin1(r.method) + QLatin1Char(' ') + QString::fromLatin1(r.rawPath);
        return out;
    }
    void me(const Json& profile) {
        StateSetup::me(*state) = Profile::fromJson(profile);
        service->route("GET", QStringLiteral("/api/me"), FakeReply::json(profile));
    }
    QWidget* section() { return findSettingsSection(QStringLiteral("account"))->build(*state); }

protected:
    void initEach() override {
        QVERIFY(start({{PlatformNames::filePicker, &picker}, {PlatformNames::linkOpener, &opener}}));
        makeState();
        picker.openAnswer.clear();
        opener.opened.clear();
    }

private Q_SLOTS:
    void initTestCase() {
        allowOffscreenWindowLimits();
        allowOffscreenPopups();
    }
    void cleanup() {
        closeDialogsAndMenus();
        stop();
    }

    // --- Account section ---------------------------------------------------------------------

    void accountRows_data() {
        QTest::addColumn<Json>("profile");
        QTest::addColumn<QStringList>("values"); // name, username, e-mail
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("adds");
        const QStringList allAdds{"Add OpenAI key", "Add Anthropic key", "Add Google key"};
        QTest::newRow("nothing known")
            << Json::object() << QStringList{"Add", "Add", "—"} << QStringList{} << allAdds;
        QTest::newRow("empty display name")
            << Json{{"display_name", ""}, {"username", "zoe"}, {"email", "zoe@example.com"}}
            << QStringList{"Add", "@zoe", "zoe@example.com"} << QStringList{} << allAdds;
        QTest::newRow("keys in list order")
            << Json{{"display_name", "Zoë 🌿"}, {"byok_providers", {"google", "openai"}}}
            << QStringList{"Zoë 🌿", "Add", "—"} << QStringList{"Google key added", "OpenAI key added"}
            << QStringList{"Add Anthropic key"};
        QTest::newRow("unknown provider as is")
            << Json{{"byok_providers", {"acme"}}} << QStringList{"Add", "Add", "—"}
            << QStringList{"acme key added"} << allAdds;
        QTest::newRow("all three stored")
            << Json{{"byok_providers", {"anthropic", "openai", "google"}}} << QStringList{"Add", "Add", "—"}
            << QStringList{"Anthropic key added", "OpenAI key added", "Google key added"} << QStringList{};
    }
    void accountRows() {
        QFETCH(Json, profile);
        QFETCH(QStringList, values);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, adds);
        StateSetup::me(*state) = Profile::fromJson(profile);
        QWidget* view = section();
        Window w(view);
        QCOMPARE(
            (QStringList{textOf(QStringLiteral("accountName")), textOf(QStringLiteral("accountUsername")),
                         textOf(QStringLiteral("accountEmail"))}),
            values);
        QCOMPARE(rowTitles(view, QStringLiteral("keyRow_")), keys);
        QCOMPARE(buttonTexts(view, QStringLiteral("keyAdd_")), adds);
    }

    // The section follows the profile: a reload that adds a key moves it from the buttons to
    // the rows.
    void accountFollowsProfile() {
        me(Json{{"id", "u-42"}, {"display_name", "Asha"}});
        QWidget* view = section();
        Window w(view);
        QCOMPARE(textOf(QStringLiteral("accountId")), QStringLiteral("u-42"));
        StateSetup::me(*state) =
            Profile::fromJson(Json{{"display_name", "Asha K"}, {"byok_providers", {"openai"}}});
        Q_EMIT state->changed(AppState::Change::profile);
        QTRY_COMPARE(textOf(QStringLiteral("accountName")), QStringLiteral("Asha K"));
        QTRY_COMPARE(rowTitles(view, QStringLiteral("keyRow_")), QStringList{"OpenAI key added"});
        QTRY_COMPARE(buttonTexts(view, QStringLiteral("keyAdd_")),
                     (QStringList{"Add Anthropic key", "Add Google key"}));
        QCOMPARE(textOf(QStringLiteral("accountId")), QString());
    }

    // Deleting needs the typed word; a refusal keeps the session and toasts; success deletes,
    // ends the session on the service and closes everything above the first page.
    void deleteAccount_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("deleted") << 200 << QStringList{"DELETE /api/me", "POST /api/auth/logout"};
        QTest::newRow("refused") << 500 << QStringList{"DELETE /api/me"};
    }
    void deleteAccount() {
        QFETCH(int, status);
        QFETCH(QStringList, requests);
        service->route(
            "DELETE", QStringLiteral("/api/me"),
            FakeReply::json(status == 200 ? Json{{"ok", true}} : Json{{"detail", "Try later"}}, status));
        service->route("POST", QStringLiteral("/api/auth/logout"), FakeReply::json(Json::object()));
        me(Json{{"display_name", "Asha"}});
        Window w(new QWidget);
        // The section sits in a dialog over the window, as the settings do.
        auto* settings = new QDialog(&w.window);
        settings->setObjectName(QStringLiteral("settingsStandIn"));
        auto* column = new QVBoxLayout(settings);
        column->addWidget(section());
        settings->show();
        auto* page = new QWidget;
        Navigator::push(&w.window, page);
        QCOMPARE(w.stack->count(), 2);
        click(QStringLiteral("accountDelete"));
        QTRY_VERIFY(shown(QStringLiteral("confirmDialog")));
        QCOMPARE(textOf(QStringLiteral("confirmTitle")), QStringLiteral("Delete your account?"));
        auto* field = shown<QLineEdit>(QStringLiteral("confirmField"));
        auto* action = shown<QAbstractButton>(QStringLiteral("confirmAction"));
        QTest::keyClicks(field, QStringLiteral("Delete"));
        QVERIFY(!action->isEnabled());
        field->setText(QStringLiteral("DELETE "));
        action->click();
        if (status == 200) {
            QTRY_VERIFY(!state->api()->accessToken());
            QTRY_VERIFY(!settings->isVisible());
            QTRY_COMPARE(w.stack->count(), 1);
        } else {
            QTRY_COMPARE(w.host->shownText(), QStringLiteral("Try later"));
            QVERIFY(state->api()->accessToken().has_value());
            QVERIFY(settings->isVisible());
            QCOMPARE(w.stack->count(), 2);
        }
        QCOMPARE(calls(), requests);
    }

    // The e-mail change sends a code, then locks the address; a failed verification keeps both
    // texts and the notice; a good one reloads the profile and closes.
    void changeEmail_data() {
        QTest::addColumn<Json>("answer");
        QTest::addColumn<QString>("notice");
        QTest::newRow("development code") << Json{{"dev_code", 123456}} << "Dev mode: code 123456";
        QTest::newRow("sent by mail") << Json{{"sent", true}} << "Check the new inbox for a 6-digit code.";
    }
    void changeEmail() {
        QFETCH(Json, answer);
        QFETCH(QString, notice);
        me(Json{{"email", "old@example.com"}});
        service->route("POST", QStringLiteral("/api/me/email/change"), FakeReply::json(answer));
        service->enqueue("POST", QStringLiteral("/api/me/email/verify"),
                         FakeReply::json(Json{{"detail", "Wrong code"}}, 400));
        service->route("POST", QStringLiteral("/api/me/email/verify"), FakeReply::json(Json{{"ok", true}}));
        Window w(section());
        click(QStringLiteral("accountEmail"));
        QTRY_VERIFY(shown(QStringLiteral("emailDialog")));
        QVERIFY(!shown(QStringLiteral("emailCode")));
        shown<QLineEdit>(QStringLiteral("emailNew"))->setText(QStringLiteral("  new@example.com "));
        click(QStringLiteral("emailAction"));
        QTRY_COMPARE(textOf(QStringLiteral("emailNotice")), notice);
        QCOMPARE(textOf(QStringLiteral("emailAction")), QStringLiteral("Verify"));
        QVERIFY(!shown<QLineEdit>(QStringLiteral("emailNew"))->isEnabled());
        auto* code = shown<QLineEdit>(QStringLiteral("emailCode"));
        QVERIFY(code);
        QCOMPARE(code->maxLength(), 6);
        code->setText(QStringLiteral("654321"));
        click(QStringLiteral("emailAction"));
        QTRY_COMPARE(textOf(QStringLiteral("emailError")), QStringLiteral("Wrong code"));
        QCOMPARE(textOf(QStringLiteral("emailNotice")), notice);
        QCOMPARE(code->text(), QStringLiteral("654321"));
        QCOMPARE(shown<QLineEdit>(QStringLiteral("emailNew"))->text(), QStringLiteral("  new@example.com "));
        QCOMPARE(service->count("GET", QStringLiteral("/api/me")), 0);
        click(QStringLiteral("emailAction"));
        QTRY_VERIFY(!shown(QStringLiteral("emailDialog")));
        QCOMPARE(calls(), (QStringList{"POST /api/me/email/change", "POST /api/me/email/verify",
                                       "POST /api/me/email/verify", "GET /api/me"}));
        QCOMPARE(service->requests().at(0).json(), (Json{{"email", "new@example.com"}}));
        QCOMPARE(service->requests().at(2).json(), (Json{{"email", "new@example.com"}, {"code", "654321"}}));
    }

    void changeEmailRefused() {
        service->route("POST", QStringLiteral("/api/me/email/change"),
                       FakeReply::json(Json{{"detail", "Address in use"}}, 409));
        Window w(section());
        click(QStringLiteral("accountEmail"));
        QTRY_VERIFY(shown(QStringLiteral("emailDialog")));
        shown<QLineEdit>(QStringLiteral("emailNew"))->setText(QStringLiteral("taken@example.com"));
        click(QStringLiteral("emailAction"));
        QTRY_COMPARE(textOf(QStringLiteral("emailError")), QStringLiteral("Address in use"));
        QCOMPARE(textOf(QStringLiteral("emailAction")), QStringLiteral("Send code"));
        QVERIFY(shown<QLineEdit>(QStringLiteral("emailNew"))->isEnabled());
        QVERIFY(!shown(QStringLiteral("emailCode")));
    }

    // A key is trimmed and sent once; blanks send nothing; a refusal toasts without the key.
    void addKey_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("notice");
        QTest::newRow("stored") << "  sk-ant-secret  " << 200
                                << QStringList{"POST /api/me/keys", "GET /api/me"} << "";
        QTest::newRow("blanks only") << "   " << 200 << QStringList{} << "";
        QTest::newRow("refused") << "sk-ant-secret" << 400 << QStringList{"POST /api/me/keys"}
                                 << "Key rejected";
    }
    void addKey() {
        QFETCH(QString, typed);
        QFETCH(int, status);
        QFETCH(QStringList, requests);
        QFETCH(QString, notice);
        me(Json{{"byok_providers", {"openai"}}});
        service->route(
            "POST", QStringLiteral("/api/me/keys"),
            FakeReply::json(status == 200 ? Json{{"ok", true}} : Json{{"detail", "Key rejected"}}, status));
        Window w(section());
        click(QStringLiteral("keyAdd_anthropic"));
        QTRY_VERIFY(shown(QStringLiteral("keyDialog")));
        QCOMPARE(shown<QDialog>(QStringLiteral("keyDialog"))->windowTitle(),
                 QStringLiteral("Add Anthropic key"));
        auto* field = shown<QLineEdit>(QStringLiteral("keyField"));
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        field->setText(typed);
        click(QStringLiteral("keySave"));
        QTRY_VERIFY(!shown(QStringLiteral("keyDialog")));
        if (!notice.isEmpty()) QTRY_COMPARE(w.host->shownText(), notice);
        QTRY_COMPARE(calls(), requests);
        if (!requests.isEmpty())
            QCOMPARE(service->requests().first().json(),
                     (Json{{"provider", "anthropic"}, {"key", "sk-ant-secret"}}));
        QVERIFY(!w.host->shownText().contains(QStringLiteral("sk-ant")));
    }

    // Removal goes at once to the provider's own segment; a refusal toasts and keeps the row.
    void removeKey_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("removed") << "openai" << 200
                                 << QStringList{"DELETE /api/me/keys/openai", "GET /api/me"};
        QTest::newRow("odd id stays one segment")
            << "a/b c" << 200 << QStringList{"DELETE /api/me/keys/a%2Fb%20c", "GET /api/me"};
        QTest::newRow("refused") << "openai" << 500 << QStringList{"DELETE /api/me/keys/openai"};
    }
    void removeKey() {
        QFETCH(QString, provider);
        QFETCH(int, status);
        QFETCH(QStringList, requests);
        me(Json{{"byok_providers", {json::toStd(provider)}}});
        service->route(
            "DELETE", QStringLiteral("/api/me/keys/*"),
            FakeReply::json(status == 200 ? Json{{"ok", true}} : Json{{"detail", "Busy"}}, status));
        QWidget* view = section();
        Window w(view);
        click(QStringLiteral("keyRemove_") + provider);
        if (status != 200) QTRY_COMPARE(w.host->shownText(), QStringLiteral("Busy"));
        QTRY_COMPARE(calls(), requests);
        QCOMPARE(rowTitles(view, QStringLiteral("keyRow_")).size(), 1);
    }

    // --- Profile dialog ------------------------------------------------------------------------

    void avatarLetter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("email"); // "-": none
        QTest::addColumn<QString>("letter");
        QTest::newRow("name after blanks") << "  zoe"
                                           << "asha@example.com"
                                           << "Z";
        QTest::newRow("emptied: the e-mail's") << ""
                                               << "asha@example.com"
                                               << "A";
        QTest::newRow("blanks: the e-mail's") << "   "
                                              << "asha@example.com"
                                              << "A";
        QTest::newRow("neither") << ""
                                 << "-"
                                 << "U";
        QTest::newRow("emoji name") << "🌿 leaf"
                                    << "-"
                                    << "🌿";
    }
    void avatarLetter() {
        QFETCH(QString, typed);
        QFETCH(QString, email);
        QFETCH(QString, letter);
        Json profile{{"display_name", "Asha"}};
        if (email != "-") profile["email"] = json::toStd(email);
        StateSetup::me(*state) = Profile::fromJson(profile);
        Window w(new QWidget);
        showEditProfile(&w.window, *state);
        QTRY_VERIFY(shown(QStringLiteral("profileDialog")));
        QCOMPARE(shown<UserAvatar>(QStringLiteral("profileAvatar"))->letter(), QStringLiteral("A"));
        shown<QLineEdit>(QStringLiteral("profileName"))->setText(typed);
        QCOMPARE(shown<UserAvatar>(QStringLiteral("profileAvatar"))->letter(), letter);
    }

    void pictureTypes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("jpg in mixed case") << "Portrait.Jpg"
                                           << "image/jpeg";
        QTest::newRow("webp") << "avatar.webp"
                              << "image/webp";
        QTest::newRow("last extension counts") << "me.final.PNG"
                                               << "image/png";
        QTest::newRow("no dot") << "photo"
                                << "image/photo";
    }
    void pictureTypes() {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QCOMPARE(ProfileDialog::pictureType(name), type);
    }

    // A picked picture goes up as the part "file" with its type; the dialog is busy until the
    // profile is back, and then shows the picture.
    void uploadPicture() {
        QTemporaryDir dir;
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = dir.filePath(QStringLiteral("Portrait.Jpg"));
        QVERIFY(image.save(path, "PNG"));
        QFile read(path);
        QVERIFY(read.open(QIODevice::ReadOnly));
        const QByteArray bytes = read.readAll();
        picker.openAnswer = {path};
        StateSetup::me(*state) = Profile::fromJson(Json{{"display_name", "Asha"}});
        service->route("POST", QStringLiteral("/api/me/avatar"), FakeReply::json(Json{{"ok", true}}).held());
        service->route("GET", QStringLiteral("/api/me"),
                       FakeReply::json(Json{{"display_name", "Asha"},
                                            {"avatar", json::toStd(QStringLiteral("data:image/jpeg;base64,") +
                                                                   QString::fromLatin1(bytes.toBase64()))}}));
        Window w(new QWidget);
        showEditProfile(&w.window, *state);
        QTRY_VERIFY(shown(QStringLiteral("profileDialog")));
        QVERIFY(!shown(QStringLiteral("profileRemovePhoto")));
        click(QStringLiteral("profileCamera"));
        QTRY_COMPARE(service->heldCount(), 1);
        QVERIFY(!shown<QAbstractButton>(QStringLiteral("profileCamera"))->isEnabled());
        QVERIFY(!shown<QAbstractButton>(QStringLiteral("profileSave"))->isEnabled());
        QVERIFY(shown<QAbstractButton>(QStringLiteral("profileCancel"))->isEnabled());
        service->release();
        QTRY_VERIFY(shown(QStringLiteral("profileRemovePhoto")));
        QTRY_VERIFY(shown<QAbstractButton>(QStringLiteral("profileSave"))->isEnabled());
        QTRY_VERIFY(shown<UserAvatar>(QStringLiteral("profileAvatar"))->showsPicture());
        const FakeRequest upload = service->requestsTo("POST", QStringLiteral("/api/me/avatar")).first();
        QCOMPARE(upload.parts.size(), 1);
        QCOMPARE(upload.parts.first().name, QStringLiteral("file"));
        QCOMPARE(upload.parts.first().filename, QStringLiteral("Portrait.Jpg"));
        QCOMPARE(upload.parts.first().contentType, QByteArray("image/jpeg"));
        QCOMPARE(upload.parts.first().data, bytes);
        QVERIFY(!shown(QStringLiteral("profileError")));
    }

    // A picture that cannot be read is refused in the dialog; nothing is sent.
    void pictureRefused_data() {
        QTest::addColumn<qint64>("size"); // -1: the file is gone
        QTest::addColumn<QString>("error");
        QTest::newRow("gone") << qint64(-1) << "Could not read gone.png: No such file or directory";
        QTest::newRow("large and not a picture")
            << ProfileDialog::largePictureBytes + 1 << "Could not read big.png: Unsupported image format";
    }
    void pictureRefused() {
        QFETCH(qint64, size);
        QFETCH(QString, error);
        QTemporaryDir dir;
        picker.openAnswer = {size < 0 ? dir.filePath(QStringLiteral("gone.png"))
                                      : fileOf(dir, QStringLiteral("big.png"), size)};
        Window w(new QWidget);
        showEditProfile(&w.window, *state);
        QTRY_VERIFY(shown(QStringLiteral("profileDialog")));
        // The picture is read in the decoding pool, never on the window's thread: with every
        // decoder held, the dialog stays busy and says nothing until one is free.
        const auto gate = std::make_shared<QSemaphore>();
        const auto freeDecoders = qScopeGuard([gate] { gate->release(ui::pictures::decoders); });
        for (int i = 0; i < ui::pictures::decoders; ++i)
            ui::pictures::runDecoder([gate] { gate->acquire(); }, nullptr, [] {});
        click(QStringLiteral("profileCamera"));
        QTRY_VERIFY(!shown<QAbstractButton>(QStringLiteral("profileCamera"))->isEnabled());
        QVERIFY(textOf(QStringLiteral("profileError")) != error);
        gate->release(ui::pictures::decoders);
        QTRY_COMPARE(textOf(QStringLiteral("profileError")), error);
        QTRY_COMPARE(ui::pictures::pending(), 0);
        QVERIFY(shown<QAbstractButton>(QStringLiteral("profileCamera"))->isEnabled());
        QVERIFY(service->requests().isEmpty());
    }

    // Up to the size limit a file goes as chosen, whatever it holds; a larger picture is shrunk to
    // 1024 on its longer side and sent as a JPEG, or as a PNG when it has see-through parts.
    void largePictureShrunk_data() {
        QTest::addColumn<QSize>("pixels"); // empty: a file of exactly the limit, not a picture
        QTest::addColumn<bool>("clear");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("sent"); // empty: the bytes as chosen
        QTest::newRow("at the limit: as chosen") << QSize() << false << "max.bmp" << QSize();
        QTest::newRow("wide photo") << QSize(2400, 1500) << false << "photo.jpg" << QSize(1024, 640);
        QTest::newRow("tall, see-through") << QSize(1500, 3000) << true << "photo.png" << QSize(512, 1024);
    }
    void largePictureShrunk() {
        QFETCH(QSize, pixels);
        QFETCH(bool, clear);
        QFETCH(QString, name);
        QFETCH(QSize, sent);
        QTemporaryDir dir;
        QString path;
        if (pixels.isEmpty()) {
            path = fileOf(dir, QStringLiteral("max.bmp"), ProfileDialog::largePictureBytes);
        } else {
            // Uncompressed, so the file is as large as its pixels.
            QImage image(pixels, clear ? QImage::Format_ARGB32 : QImage::Format_RGB32);
            image.fill(clear ? QColor(200, 40, 40, 120) : QColor(Qt::darkGreen));
            path = dir.filePath(QStringLiteral("photo.png"));
            QVERIFY(image.save(path, "PNG", 100));
            QVERIFY(QFileInfo(path).size() > ProfileDialog::largePictureBytes);
        }
        const ProfileDialog::Picture picture = ProfileDialog::readPicture(path);
        QVERIFY(!picture.refusal);
        QCOMPARE(picture.name, name);
        if (sent.isEmpty()) {
            QCOMPARE(picture.bytes.size(), ProfileDialog::largePictureBytes);
            return;
        }
        QVERIFY(picture.bytes.size() < ProfileDialog::largePictureBytes);
        const QImage shrunk = QImage::fromData(picture.bytes);
        QCOMPARE(shrunk.size(), sent);
        QCOMPARE(shrunk.hasAlphaChannel(), clear);
        QCOMPARE(ProfileDialog::pictureType(picture.name),
                 clear ? QStringLiteral("image/png") : QStringLiteral("image/jpeg"));
    }

    // Save trims both fields; a refusal shows the service's text and keeps the dialog and the
    // typing.
    void saveProfile_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error"); // empty: the dialog closes
        QTest::newRow("saved") << 200 << "";
        QTest::newRow("username taken") << 409 << "Username taken";
    }
    void saveProfile() {
        QFETCH(int, status);
        QFETCH(QString, error);
        me(Json{{"display_name", "Asha"}, {"username", "asha"}});
        service->route(
            "PATCH", QStringLiteral("/api/me/profile"),
            FakeReply::json(status == 200 ? Json{{"ok", true}} : Json{{"detail", "Username taken"}}, status));
        Window w(new QWidget);
        showEditProfile(&w.window, *state);
        QTRY_VERIFY(shown(QStringLiteral("profileDialog")));
        QCOMPARE(shown<QLineEdit>(QStringLiteral("profileUsername"))->text(), QStringLiteral("asha"));
        QCOMPARE(shown<QLineEdit>(QStringLiteral("profileName"))->maxLength(), 60);
        QCOMPARE(shown<QLineEdit>(QStringLiteral("profileUsername"))->maxLength(), 30);
        shown<QLineEdit>(QStringLiteral("profileName"))->setText(QStringLiteral("  Zoë 🌿 "));
        shown<QLineEdit>(QStringLiteral("profileUsername"))->setText(QStringLiteral(" zoe_1 "));
        click(QStringLiteral("profileSave"));
        if (error.isEmpty()) {
            QTRY_VERIFY(!shown(QStringLiteral("profileDialog")));
            QCOMPARE(calls(), (QStringList{"PATCH /api/me/profile", "GET /api/me"}));
        } else {
            QTRY_COMPARE(textOf(QStringLiteral("profileError")), error);
            QVERIFY(shown(QStringLiteral("profileDialog")));
            QCOMPARE(shown<QLineEdit>(QStringLiteral("profileName"))->text(), QStringLiteral("  Zoë 🌿 "));
            QCOMPARE(calls(), QStringList{"PATCH /api/me/profile"});
        }
        QCOMPARE(service->requests().first().json(),
                 (Json{{"display_name", "Zoë 🌿"}, {"username", "zoe_1"}}));
    }

    void removePhoto() {
        StateSetup::me(*state) =
            Profile::fromJson(Json{{"display_name", "Asha"}, {"avatar", "data:image/png;base64,AAAA"}});
        service->route("DELETE", QStringLiteral("/api/me/avatar"), FakeReply::json(Json{{"ok", true}}));
        service->route("GET", QStringLiteral("/api/me"), FakeReply::json(Json{{"display_name", "Asha"}}));
        Window w(new QWidget);
        showEditProfile(&w.window, *state);
        QTRY_VERIFY(shown(QStringLiteral("profileDialog")));
        click(QStringLiteral("profileRemovePhoto"));
        QTRY_VERIFY(!shown(QStringLiteral("profileRemovePhoto")));
        QVERIFY(shown<UserAvatar>(QStringLiteral("profileAvatar"))->showsLetter());
        QCOMPARE(calls(), (QStringList{"DELETE /api/me/avatar", "GET /api/me"}));
    }

    // --- Help pages ------------------------------------------------------------------------------

    void helpPage_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("error"); // empty: the page shows
        QTest::newRow("titled") << FakeReply::json(Json{{"markdown", "# Terms\n\nRead **these**."},
                                                        {"title", "Terms of Service"}})
                                << "Terms of Service"
                                << "";
        QTest::newRow("no title") << FakeReply::json(Json{{"markdown", "Hello"}}) << ""
                                  << "";
        QTest::newRow("no markdown") << FakeReply::json(Json{{"title", "Terms"}}) << ""
                                     << "Format error: The help page has no text.";
        QTest::newRow("markdown not a text") << FakeReply::json(Json{{"markdown", 7}}) << ""
                                             << "Format error: The help page has no text.";
        QTest::newRow("title not a text") << FakeReply::json(Json{{"markdown", "Hello"}, {"title", 3}}) << ""
                                          << "";
        QTest::newRow("refused") << FakeReply::json(Json{{"detail", "No such page"}}, 404) << ""
                                 << "No such page";
    }
    void helpPage() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, title);
        QFETCH(QString, error);
        service->route("GET", QStringLiteral("/api/help/terms"), reply.held());
        Window w(new QWidget);
        openHelpPage(&w.window, *state, QStringLiteral("terms"));
        auto* page = qobject_cast<HelpPageScreen*>(Navigator::top(&w.window));
        QVERIFY(page);
        QTRY_COMPARE(service->heldCount(), 1);
        QVERIFY(shown(QStringLiteral("helpRing")));
        QCOMPARE(page->title(), QString());
        service->release();
        QTRY_VERIFY(!shown(QStringLiteral("helpRing")));
        QCOMPARE(page->title(), title);
        if (error.isEmpty()) {
            QVERIFY(shown(QStringLiteral("helpMarkdown")));
            QVERIFY(!shown(QStringLiteral("helpError")));
        } else {
            QCOMPARE(textOf(QStringLiteral("helpError")), error);
            QVERIFY(!shown(QStringLiteral("helpMarkdown")));
        }
        QVERIFY(!state->banner());
        QCOMPARE(service->count("GET", QStringLiteral("/api/help/terms")), 1);
    }

    void helpSlugIsOneSegment() {
        service->route("GET", QStringLiteral("/api/help/*"), FakeReply::json(Json{{"markdown", "x"}}));
        Window w(new QWidget);
        openHelpPage(&w.window, *state, QStringLiteral("../me"));
        QTRY_COMPARE(service->requests().size(), 1);
        QCOMPARE(service->requests().first().rawPath, QByteArray("/api/help/..%2Fme"));
    }

    // Links leave through the browser opener, web and mail only.
    void helpLinks_data() {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("https") << "https://example.com/terms" << QStringList{"https://example.com/terms"};
        QTest::newRow("mail") << "mailto:help@example.com" << QStringList{"mailto:help@example.com"};
        QTest::newRow("javascript") << "javascript:alert(1)" << QStringList{};
        QTest::newRow("file") << "file:///etc/passwd" << QStringList{};
        QTest::newRow("relative") << "/api/me" << QStringList{};
    }
    void helpLinks() {
        QFETCH(QString, href);
        QFETCH(QStringList, opened);
        service->route("GET", QStringLiteral("/api/help/privacy"),
                       FakeReply::json(
                           Json{{"markdown", json::toStd(QStringLiteral("[the link](%1) here").arg(href))}}));
        Window w(new QWidget);
        openHelpPage(&w.window, *state, QStringLiteral("privacy"));
        QTRY_VERIFY(shown(QStringLiteral("helpMarkdown")));
        auto* block = shown<RichTextBlock>(QStringLiteral("markdownBlock"));
        QTRY_VERIFY((block = shown<RichTextBlock>(QStringLiteral("markdownBlock"))));
        Q_EMIT block->linkActivated(href);
        QCOMPARE(opener.opened, opened);
    }

    // --- Problem report --------------------------------------------------------------------------

    void reportBody_data() {
        QTest::addColumn<bool>("thread");
        QTest::addColumn<bool>("diagnostics");
        QTest::addColumn<QString>("body");
        QTest::newRow("thread with diagnostics")
            << true << true
            << R"({"category":"idea","text":"Dark mode 🌙 please","page":"thread t-1","diagnostics":{"api":"@base","screen":"1280x800","mind":"deep","appearance":"dark"}})";
        QTest::newRow("new chat without diagnostics")
            << false << false
            << R"({"category":"idea","text":"Dark mode 🌙 please","page":"new chat","diagnostics":{}})";
    }
    void reportBody() {
        QFETCH(bool, thread);
        QFETCH(bool, diagnostics);
        QFETCH(QString, body);
        if (thread)
            StateSetup::currentThread(*state) = Thread{QStringLiteral("t-1"), QStringLiteral("Open"), {}};
        StateSetup::mind(*state) = QStringLiteral("deep");
        StateSetup::settings(*state) = Json{{"general", {{"appearance", "dark"}}}};
        service->route("POST", QStringLiteral("/api/feedback"), FakeReply::json(Json{{"ok", true}}));
        Window w(new QWidget, {1280, 800});
        showReportBug(&w.window, *state);
        QTRY_VERIFY(shown(QStringLiteral("reportDialog")));
        QVERIFY(shown<QCheckBox>(QStringLiteral("reportDiagnostics"))->isChecked());
        QTRY_VERIFY(shown<QPlainTextEdit>(QStringLiteral("reportText"))->hasFocus());
        click(QStringLiteral("segment_1"));
        shown<QPlainTextEdit>(QStringLiteral("reportText"))
            ->insertPlainText(QStringLiteral("  Dark mode 🌙 please\n"));
        if (!diagnostics) shown<QCheckBox>(QStringLiteral("reportDiagnostics"))->setChecked(false);
        click(QStringLiteral("reportSend"));
        QTRY_VERIFY(!shown(QStringLiteral("reportDialog")));
        QTRY_COMPARE(w.host->shownText(), QStringLiteral("Thanks. We read every report."));
        QCOMPARE(service->requests().size(), 1);
        QCOMPARE(json::dump(service->requests().first().json()),
                 QString(body).replace("@base", service->baseUrl()));
    }

    // The report names the service's address, never a user name or password written into it.
    void reportAddressHoldsNoUserInfo_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("reported");
        QTest::newRow("user and password") << "https://ann:s3cret@kelto.example:8443/base"
                                           << "https://kelto.example:8443/base";
        QTest::newRow("user only") << "http://ann@127.0.0.1:8080/"
                                   << "http://127.0.0.1:8080/";
        QTest::newRow("none") << "https://kelto.example/api"
                              << "https://kelto.example/api";
    }
    void reportAddressHoldsNoUserInfo() {
        QFETCH(QString, address);
        QFETCH(QString, reported);
        state->api()->setBaseUrl(address);
        const Json body =
            support::reportBody(*state, QStringLiteral("bug"), QStringLiteral("It froze"), QSize(800, 600));
        QCOMPARE(json::text(body["diagnostics"], "api"), reported);
        QVERIFY(!json::dump(body).contains(QStringLiteral("ann")));
    }

    // A failure keeps the dialog as it was; Send again sends again.
    void reportFailureKeepsEverything() {
        service->enqueue("POST", QStringLiteral("/api/feedback"),
                         FakeReply::json(Json{{"detail", "Down for a minute"}}, 503));
        service->route("POST", QStringLiteral("/api/feedback"), FakeReply::json(Json{{"ok", true}}));
        Window w(new QWidget);
        showReportBug(&w.window, *state);
        QTRY_VERIFY(shown(QStringLiteral("reportDialog")));
        click(QStringLiteral("segment_2"));
        shown<QPlainTextEdit>(QStringLiteral("reportText"))->setPlainText(QStringLiteral("It froze"));
        shown<QCheckBox>(QStringLiteral("reportDiagnostics"))->setChecked(false);
        click(QStringLiteral("reportSend"));
        QTRY_COMPARE(textOf(QStringLiteral("reportError")), QStringLiteral("Down for a minute"));
        QCOMPARE(shown<ReportDialog>(QStringLiteral("reportDialog"))->category(), QStringLiteral("other"));
        QCOMPARE(shown<QPlainTextEdit>(QStringLiteral("reportText"))->toPlainText(),
                 QStringLiteral("It froze"));
        QVERIFY(!shown<QCheckBox>(QStringLiteral("reportDiagnostics"))->isChecked());
        QVERIFY(w.host->shownText().isEmpty());
        click(QStringLiteral("reportSend"));
        QTRY_VERIFY(!shown(QStringLiteral("reportDialog")));
        QCOMPARE(service->count("POST", QStringLiteral("/api/feedback")), 2);
        QCOMPARE(service->requests().last().json(), (Json{{"category", "other"},
                                                          {"text", "It froze"},
                                                          {"page", "new chat"},
                                                          {"diagnostics", Json::object()}}));
    }

    // The text stops at 5000 characters, typed or pasted; Cancel sends nothing.
    void reportTextCap() {
        Window w(new QWidget);
        showReportBug(&w.window, *state);
        QTRY_VERIFY(shown(QStringLiteral("reportDialog")));
        auto* field = shown<QPlainTextEdit>(QStringLiteral("reportText"));
        field->setPlainText(QString(4999, QLatin1Char('a')));
        field->moveCursor(QTextCursor::End);
        QTest::keyClicks(field, QStringLiteral("bc"));
        QCOMPARE(field->toPlainText().size(), 5000);
        QVERIFY(field->toPlainText().endsWith(QLatin1String("ab")));
        QApplication::clipboard()->setText(QString(20, QLatin1Char('z')));
        field->paste();
        QCOMPARE(field->toPlainText().size(), 5000);
        click(QStringLiteral("reportCancel"));
        QTRY_VERIFY(!shown(QStringLiteral("reportDialog")));
        QVERIFY(service->requests().isEmpty());
    }

    // --- Account and help menus -----------------------------------------------------------------

    void accountMenuActions_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("opens"); // a dialog's name
        QTest::newRow("header") << "accountProfileHeader"
                                << "profileDialog";
        QTest::newRow("profile") << "accountProfile"
                                 << "profileDialog";
        QTest::newRow("try plus free") << "accountUpgrade"
                                       << "upgradeDialog";
    }
    void accountMenuActions() {
        QFETCH(QString, item);
        QFETCH(QString, opens);
        service->route("GET", QStringLiteral("/api/me/billing/plans"),
                       FakeReply::json(Json{{"plans", {{{"id", "plus"}, {"name", "Plus"}}}}}));
        StateSetup::me(*state) = Profile::fromJson(Json{{"display_name", "Asha"}, {"tier", "free"}});
        Window w(new QWidget);
        showAccountMenu(&w.window, *state, routerOf(*state), QMargins(8, 8, 8, 8));
        QMenu* menu = menuNamed(QStringLiteral("accountMenu"));
        QVERIFY(menu);
        actionNamed(menu, item)->trigger();
        QTRY_VERIFY(shown(opens));
        QCOMPARE(calls(),
                 item == "accountUpgrade" ? QStringList{"GET /api/me/billing/plans"} : QStringList{});
    }

    // "Help" opens the help menu 300 to the right of the account menu; its entries lead to the
    // pages, the shortcuts and the report.
    void helpMenu_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("opens"); // a dialog's name, or the help page's path
        QTest::newRow("privacy") << "helpPrivacy"
                                 << "/api/help/privacy";
        QTest::newRow("release notes") << "helpReleaseNotes"
                                       << "/api/help/release-notes";
        QTest::newRow("shortcuts") << "helpShortcuts"
                                   << "shortcutsDialog";
        QTest::newRow("bug") << "helpBug"
                             << "reportDialog";
    }
    void helpMenu() {
        QFETCH(QString, item);
        QFETCH(QString, opens);
        service->route("GET", QStringLiteral("/api/help/*"), FakeReply::json(Json{{"markdown", "Hi"}}));
        // The room ends above the menu's height, so the menu opens at the room's top and both
        // menus fit on the screen where they are put.
        Window w(new QWidget, {1400, 900});
        showAccountMenu(&w.window, *state, routerOf(*state), QMargins(8, 8, 8, 880));
        QMenu* account = menuNamed(QStringLiteral("accountMenu"));
        QVERIFY(account);
        const QPoint at = account->pos();
        QCOMPARE(actionNamed(account, QStringLiteral("accountHelp"))->data().toString(),
                 QStringLiteral("chevron"));
        actionNamed(account, QStringLiteral("accountHelp"))->trigger();
        account->close();
        QMenu* help = nullptr;
        QTRY_VERIFY((help = menuNamed(QStringLiteral("helpMenu"))));
        QCOMPARE(help->pos(), at + QPoint(300, 0));
        QStringList items;
        for (QAction* a : help->actions())
            items << (a->isSeparator() ? QStringLiteral("—") : a->text());
        QCOMPARE(items, (QStringList{"Help center", "Release notes", "Download apps", "Keyboard shortcuts",
                                     "—", "Terms of Service", "Privacy Policy", "Report a bug"}));
        actionNamed(help, item)->trigger();
        if (opens.startsWith(QLatin1Char('/'))) {
            QTRY_COMPARE(calls(), QStringList{"GET " + opens});
            QVERIFY(qobject_cast<HelpPageScreen*>(Navigator::top(&w.window)));
        } else {
            QTRY_VERIFY(shown(opens));
            QVERIFY(service->requests().isEmpty());
        }
    }

    // A choice made once the opener has gone does nothing.
    void helpChoiceAfterOpenerGone() {
        auto* w = new Window(new QWidget);
        showHelpMenu(&w->window, *state, routerOf(*state), QPoint(10, 10));
        QMenu* help = menuNamed(QStringLiteral("helpMenu"));
        QVERIFY(help);
        QAction* terms = actionNamed(help, QStringLiteral("helpTerms"));
        help->setParent(nullptr, help->windowFlags());
        delete w;
        terms->trigger();
        QVERIFY(settled());
        QVERIFY(service->requests().isEmpty());
        delete help;
    }
};

QTEST_MAIN(TstSettingsProfileHelp)
#include "tst_settings_profile_help.moc"
