/*
 * Creates the platform services and enters them by name in the single PlatformRegistry instance,
 * all with the same owner. The clipboard has a function of its own, so a caller that wants the
 * whole set has to call both.
 */
#include "HostServices.h"

#include "DBusNotificationService.h"
#include "DesktopLinkOpener.h"
#include "DialogFilePicker.h"
#include "KeychainSecureStore.h"
#include "LoopSoundPlayer.h"
#include "PocketSphinxRecognizer.h"
#include "QtLocationService.h"
#include "QtTextToSpeechEngine.h"
#include "SettingsPreferenceStore.h"
#include "SystemClipboard.h"
#include "SystemTimeZoneService.h"
#include "platform/PlatformRegistry.h"

void registerHostServices(QObject* owner) {
    auto& registry = PlatformRegistry::instance();
    const auto add = [&](const char* name, QObject* service) {
        registry.add(QString::fromLatin1(name), service);
    };
    // In the fixed registration order; the services App never calls have no Linux counterpart.
    add(PlatformNames::filePicker, new DialogFilePicker(owner));
    add(PlatformNames::notifications, new DBusNotificationService(owner));
    add(PlatformNames::timeZone, new SystemTimeZoneService(owner));
    // The speech engine, the position source and the recognizer's model are not loaded by these
    // constructors; each waits for its first use.
    add(PlatformNames::textToSpeech, new QtTextToSpeechEngine(owner));
    add(PlatformNames::location, new QtLocationService(owner));
    add(PlatformNames::audioPlayer, new LoopSoundPlayer(owner));
    add(PlatformNames::preferences, new SettingsPreferenceStore(owner));
    // With no feed factory and no device probe given, the recognizer falls back to the system's
    // default microphone.
    add(PlatformNames::speechRecognition, new PocketSphinxRecognizer(owner));
    add(PlatformNames::linkOpener, new DesktopLinkOpener(owner));
    // Beside the fixed list: the keyring that holds the session tokens.
    add(PlatformNames::secureStore, new KeychainSecureStore(QStringLiteral("Morvik"), owner));
}

void registerClipboard(QObject* owner) {
    PlatformRegistry::instance().add(QString::fromLatin1(PlatformNames::clipboard),
                                     new SystemClipboard(owner));
}
