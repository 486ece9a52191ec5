#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <utility>

// The platform services the host registers and App's adapters look up, by registration name.
// The host registers its Linux implementations in a fixed order at start; tests register fakes.
// Only plain values (QString, QByteArray, QVariantMap, numbers) cross these interfaces.
namespace PlatformNames {
inline constexpr auto filePicker = "file_picker";
inline constexpr auto notifications = "local_notifications";
inline constexpr auto timeZone = "time_zone";
inline constexpr auto textToSpeech = "text_to_speech";
inline constexpr auto location = "location";
inline constexpr auto audioPlayer = "audio_player";
inline constexpr auto packageInfo = "package_info";
inline constexpr auto preferences = "preferences";
inline constexpr auto speechRecognition = "speech_recognition";
inline constexpr auto linkOpener = "url_launcher";
inline constexpr auto webView = "web_view";
inline constexpr auto secureStore = "secure_storage";
inline constexpr auto clipboard = "clipboard";
} // namespace PlatformNames

class PlatformRegistry {
public:
    static PlatformRegistry& instance();

    // Registers (or replaces) a service under its name; the registry does not own it.
    void add(const QString& name, QObject* service);
    void remove(const QString& name);
    void clear();

    QObject* find(const QString& name) const;
    template <class T> T* get(const QString& name) const { return qobject_cast<T*>(find(name)); }

    // Names in registration order.
    QStringList names() const;

private:
    QList<std::pair<QString, QPointer<QObject>>> m_services;
};
