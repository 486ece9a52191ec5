/*
 * Finds out whether desktop notifications can be shown, and sends them, over one D-Bus connection.
 * Initialising and both permission calls share one probe, which asks the bus without blocking, so
 * callers get their answer from the event loop after their call has returned. Showing a
 * notification doesn't wait for a probe; it only needs a connected bus.
 */
#include "DBusNotificationService.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString busName = QStringLiteral("org.freedesktop.DBus");

QDBusMessage busCall(const QString& method) {
    return QDBusMessage::createMethodCall(busName, QStringLiteral("/org/freedesktop/DBus"), busName, method);
}

} // namespace

DBusNotificationService::DBusNotificationService(QObject* parent)
    : DBusNotificationService(QDBusConnection::sessionBus(), parent) {}

DBusNotificationService::DBusNotificationService(const QDBusConnection& bus, QObject* parent)
    : NotificationService(parent)
    , m_bus(bus) {}

// Asks up to two questions in turn: does the service name have an owner now, and if not, can the
// bus start it. `done` runs at most once, and not at all if `context` is null or gone by then, or
// if this object is destroyed first, since the watchers and the timer are tied to it.
void DBusNotificationService::probe(QObject* context, std::function<void(bool)> done) {
    QPointer<QObject> guard(context);
    auto finish = [guard, done](bool present) {
        if (guard) done(present);
    };
    if (!m_bus.isConnected()) {
        // Deferred so that `done` doesn't run inside the caller's own call, just as with a bus
        // reply.
        QTimer::singleShot(0, this, [finish] { finish(false); });
        return;
    }
    QDBusMessage owner = busCall(QStringLiteral("NameHasOwner"));
    owner << serviceName;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(owner), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, finish](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<bool> running = *w;
        if (running.isValid() && running.value()) {
            finish(true);
            return;
        }
        // An error reply to the first question also leads here, so it isn't taken as a no by
        // itself.
        auto* activatable = new QDBusPendingCallWatcher(
            m_bus.asyncCall(busCall(QStringLiteral("ListActivatableNames"))), this);
        connect(activatable, &QDBusPendingCallWatcher::finished, this, [finish](QDBusPendingCallWatcher* a) {
            a->deleteLater();
            const QDBusPendingReply<QStringList> names = *a;
            finish(names.isValid() && names.value().contains(serviceName));
        });
    });
}

void DBusNotificationService::initialize(QObject* context, std::function<void(bool)> done) {
    probe(context, std::move(done));
}

void DBusNotificationService::checkPermission(QObject* context, std::function<void(Permission)> done) {
    probe(context, [done](bool present) {
        if (present)
            done(Permission{true, true, false});
        else
            done(Permission{});
    });
}

void DBusNotificationService::requestPermission(QObject* context,
                                                std::function<void(std::optional<bool>)> done) {
    // An absent service gives no value rather than false, which keeps it distinct from a refusal.
    probe(context, [done](bool present) { done(present ? std::optional<bool>(true) : std::nullopt); });
}

void DBusNotificationService::show(int id, const QString& title, const QString& body) {
    if (!m_bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        serviceName, QStringLiteral("/org/freedesktop/Notifications"), serviceName, QStringLiteral("Notify"));
    // The id is passed as the notification to replace, so a second alert of the same second
    // replaces the first instead of piling up.
    const QVariantMap hints{
        {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))},
        {QStringLiteral("sound-name"), QStringLiteral("message-new-instant")},
    };
    // The urgency hint has to travel as a byte, hence the uchar; the final -1 leaves the display
    // time to the notification server.
    call << QStringLiteral("Morvik") << uint(id) << QString() << title << body << QStringList() << hints
         << int(-1);
    m_bus.asyncCall(call);
}
