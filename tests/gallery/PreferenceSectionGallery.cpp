/*
 * Registers gallery entries for the general, safety, voice and keyboard sections and for the two
 * keyboard dialogs. Each section entry passes its settings JSON, and optionally a tier, through
 * `section` to `account`, which writes them straight into an AppState; the section is then built
 * on that state inside a page. No answers are routed and nothing is waited for, so what is drawn
 * comes from the state as it was set up. The page owns the state, and the dialogs are placed in
 * its layout as plain widgets.
 */
#include "Gallery.h"
#include "support/FakeService.h"
#include "support/StateSetup.h"

#include "settings/SettingsWindow.h"
#include "settings/sections/KeyboardSection.h"
#include "settings/sections/SettingsSections.h"
#include "state/AppState.h"
#include "theme/KeltoThemeX.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Paints the theme's background under the section or dialog, which would otherwise leave the
// page's margins without it.
class Page : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), KeltoThemeX::tokens().bg); }
};

Json shortcut(const char* id, const char* title, const char* group, const char* keys) {
    return Json{{"id", id}, {"title", title}, {"group", group}, {"default_keys", keys}};
}

// A signed-in state owned by `owner` with a catalogue of voices, languages and shortcuts.
AppState* account(QObject* owner, const Json& settings, const std::optional<QString>& tier,
                  bool locked = false, int voiceCount = 5) {
    auto* state = new AppState(owner);
    state->api()->setBaseUrl(gallery::service().baseUrl());
    Json voices = Json::array();
    // The names and taglines are matched by index, so a new voice needs a row in both.
    // `voiceCount` must stay between 0 and 5, the length of these arrays; 0 yields an empty voice
    // list.
    const char* names[][2] = {{"arya", "Arya"},
                              {"kabir", "Kabir"},
                              {"meera", "Meera 🌸"},
                              {"rohan", "Rohan"},
                              {"zoya", "Zoya, the one with a rather long name"}};
    const char* taglines[] = {"Warm and calm", "Bright and quick",
                              "Gentle storyteller who takes her time over every sentence", "Deep and steady",
                              "Crisp"};
    for (int i = 0; i < voiceCount; ++i)
        voices.push_back(Json{{"id", names[i][0]}, {"name", names[i][1]}, {"tagline", taglines[i]}});
    // The language pairs become one JSON object from code to name, because every element is a pair
    // that starts with a string. The last shortcut has an empty title and no default keys, to show
    // a row with neither.
    StateSetup::catalogue(*state) =
        Json{{"voices", voices},
             {"languages", {{"auto", "Auto-detect"}, {"en", "English"}, {"hi", "हिन्दी"}, {"ta", "தமிழ்"}}},
             {"shortcuts",
              Json::array({shortcut("send", "Send message", "composer", "Enter"),
                           shortcut("send_background", "Send in the background", "composer", "Meta+Enter"),
                           shortcut("new_chat", "New chat", "app", "Meta+Shift+O"),
                           shortcut("search", "Search chats", "app", "Meta+K"),
                           shortcut("voice", "Read answers aloud", "app", "Control+Shift+V"),
                           shortcut("attach", "", "app", "")})}};
    StateSetup::settings(*state) = settings;
    StateSetup::settingsLocked(*state) = locked;
    StateSetup::prefsLoaded(*state) = true;
    // Without a tier the profile is left as AppState made it, so the view also sees no display
    // name.
    if (tier)
        StateSetup::me(*state) =
            Profile::fromJson(Json{{"display_name", "Asha Rao"}, {"tier", json::toStd(*tier)}});
    return state;
}

// The state is built before the section because the section takes it by reference. `id` must name
// a known section, as the lookup result is used unchecked.
QWidget* section(const QString& id, const Json& settings, const std::optional<QString>& tier,
                 bool locked = false, int voiceCount = 5) {
    auto* page = new Page;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(28, 24, 28, 32);
    column->setSpacing(0);
    AppState* state = account(page, settings, tier, locked, voiceCount);
    column->addWidget(findSettingsSection(id)->build(*state));
    column->addStretch();
    return page;
}

// "hi" is one of the language codes in the catalogue above, so the choice can be shown by its
// name.
const Json general{
    {"general", {{"appearance", "dark"}, {"accent", "teal"}, {"language", "hi"}, {"avatars_3d", false}}}};
// "search" is switched off while keeping its default keys, and "zoom" is an id the catalogue does
// not list. The remaining shortcuts have no entry, so only their defaults are known.
const Json keyboard{{"keyboard",
                     {{"shortcuts",
                       {{"search", {{"enabled", false}, {"keys", "Meta+K"}}},
                        {"zoom", {{"enabled", true}, {"keys", "Meta+="}}}}}}}};

// The capture dialog drawn inside a page, before or after a combination was pressed.
QWidget* capture(bool pressed) {
    auto* page = new Page;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* dialog = new KeyCaptureDialog(page);
    // Drops the dialog's window flag; without this it would stay a separate window despite its
    // parent.
    dialog->setWindowFlags(Qt::Widget);
    column->addWidget(dialog);
    if (pressed) {
        // Stands for Ctrl+Shift+J. The event may live on the stack because sendEvent delivers it
        // before returning, and it goes straight to the capture area, so no focus or visible
        // window is needed.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier,
                        QStringLiteral("J"));
        QApplication::sendEvent(dialog->area(), &press);
    }
    return page;
}

// The shortcuts dialog drawn inside a page of its largest size.
QWidget* shortcutsDialog() {
    auto* page = new Page;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    // The page owns the state and is also the dialog's parent, so both go away with it.
    QDialog* dialog = makeShortcutsDialog(*account(page, keyboard, QStringLiteral("paid")), page);
    dialog->setWindowFlags(Qt::Widget);
    column->addWidget(dialog);
    return page;
}

} // namespace

namespace gallery {

void registerPreferenceSections() {
    add(
        QStringLiteral("settings/general-free"),
        [] { return section(QStringLiteral("general"), Json::object(), {}); }, QSize(640, 0));
    add(
        QStringLiteral("settings/general-paid"),
        [] { return section(QStringLiteral("general"), general, QStringLiteral("paid")); }, QSize(640, 0));
    // The two sources disagree: the parental value is true and the user's own is false, with the
    // settings locked.
    add(
        QStringLiteral("settings/safety-locked"),
        [] {
            return section(
                QStringLiteral("safety"),
                Json{{"parental", {{"reduce_sensitive", true}}}, {"safety", {{"reduce_sensitive", false}}}},
                QStringLiteral("paid"), true);
        },
        QSize(640, 0));
    // "meera" is the voice with an emoji in its name and the longest tagline, so the selected row
    // is also the hardest to fit.
    add(
        QStringLiteral("settings/voice"),
        [] {
            return section(QStringLiteral("voice"),
                           Json{{"voice", {{"voice", "meera"}, {"auto_read", true}}}},
                           QStringLiteral("paid"));
        },
        QSize(640, 0));
    // A voice count of 0 gives the section an empty list, which stands for a catalogue without
    // voices yet.
    add(
        QStringLiteral("settings/voice-loading"),
        [] { return section(QStringLiteral("voice"), Json::object(), QStringLiteral("paid"), false, 0); },
        QSize(640, 0));
    add(
        QStringLiteral("settings/keyboard"),
        [] { return section(QStringLiteral("keyboard"), keyboard, QStringLiteral("paid")); }, QSize(640, 0));
    add(QStringLiteral("settings/capture-before"), [] { return capture(false); });
    add(QStringLiteral("settings/capture-after"), [] { return capture(true); });
    // The builder takes no arguments, so it is passed as it is, without a lambda.
    add(QStringLiteral("settings/shortcuts-dialog"), shortcutsDialog, QSize(640, 720));
}

} // namespace gallery
