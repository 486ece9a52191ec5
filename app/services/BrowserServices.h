#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/FilePicker.h"

class QTimer;
class SoundPlayer;

// The application's way to the desktop's own services: notifications and their permission,
// the looped alarm sound, the save dialog, links, the location and the local time zone.
// The start-up state (time zone, notification permission) is shared by the whole process.
class BrowserServices : public QObject {
    Q_OBJECT
public:
    struct Position {
        double lat = 0;
        double lon = 0;
    };
    using SaveOutcome = FilePicker::SaveOutcome;

    explicit BrowserServices(QObject* parent = nullptr);
    ~BrowserServices() override;

    // Reads the time zone and the notification permission once per process; never fails.
    // `done` runs (while `context` lives) when the start-up has finished.
    static void boot(QObject* context = nullptr, std::function<void()> done = {});
    static bool booted();
    static std::optional<QString> timeZone();
    // "granted", "default", "denied" or "unsupported".
    static QString notifyPermission();
    // Asks the user; "granted", "denied" or "unsupported".
    static void askNotifyPermission(QObject* context, std::function<void(const QString& state)> done);
    static bool pollsNotifications();
    // Forgets the start-up state, as in a fresh process.
    static void resetProcessState();

    // The notification id for a moment: whole Unix seconds, kept below 2^31.
    static int notificationId(qint64 msSinceEpoch);

    // Shows a desktop notification while the permission is "granted"; otherwise nothing.
    void notify(const QString& title, const QString& body);

    // Loops the sound until stopRinging or the ring duration (20 s); false on any failure.
    bool ring(const QByteArray& sound);
    void stopRinging();
    bool ringing() const;

    // Offers the text for saving through the save dialog; the outcome is reported to `done`
    // (while `context` lives).
    void downloadText(const QString& fileName, const QString& text,
                      const QString& mime = QStringLiteral("application/json"), QObject* context = nullptr,
                      std::function<void(SaveOutcome)> done = {});

    // The paths of the files chosen in the open dialog (several, any type); empty when the dialog
    // was cancelled or there is no dialog. `done` runs while `context` lives.
    void openFiles(QObject* context, std::function<void(QStringList paths)> done);
    // The path of one picture (png, jpg, jpeg, gif, webp) chosen in the open dialog; empty when
    // the dialog was cancelled or there is no dialog. `done` runs while `context` lives.
    void openImage(QObject* context, std::function<void(QString path)> done);

    // Opens a web (http, https) or mail address in the default application. False, and nothing
    // opens, for any other text.
    bool openUrl(const QString& url);
    // Opens a local file that the client wrote itself (an absolute path) in the default
    // application. False when nothing took it.
    bool openFile(const QString& path);

    // The current position, or none when the service is off, permission is refused, the
    // 20-second limit passes or anything fails.
    void currentPosition(QObject* context, std::function<void(std::optional<Position>)> done);

    // How long a ring lasts (20 s); for tests.
    void setRingDuration(int ms);

private:
    QPointer<SoundPlayer> m_player;
    QTimer* m_ringTimer = nullptr;
    int m_ringMs = 20000;
};
