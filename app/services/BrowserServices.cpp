/*
 * Connects the application to the desktop's services, which are looked up by name when needed,
 * with a fallback when one is absent. The start-up fills a process-wide state with the time zone
 * and then the notification permission; asking the user updates that permission, and showing a
 * notification depends on it. Ringing keeps its state in the object instead: a player and a
 * single-shot timer that ends the loop. Dialogs and position requests answer through callbacks
 * bound to the caller's context, while links are checked before the opener gets them.
 */
#include "BrowserServices.h"

#include "platform/TestMode.h"

#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include "PrivateTempDir.h"
#include "base/Clock.h"
#include "base/ContextGuard.h"
#include "platform/LinkOpener.h"
#include "platform/LocationService.h"
#include "platform/NotificationService.h"
#include "platform/PlatformRegistry.h"
#include "platform/SoundPlayer.h"
#include "platform/TimeZoneService.h"

namespace {

// Handed to the location service only once permission is settled, so the time a user takes to
// answer the permission question does not count against it.
constexpr int positionLimitMs = 20000;

// The defaults hold until boot has read the real values: no time zone, and a permission with which
// notify shows nothing.
struct Shared {
    bool booted = false;
    std::optional<QString> timeZone;
    QString notifyPermission = QStringLiteral("unsupported");
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
Shared& shared() {
    static Shared state;
    return state;
}

// Callers must test the result for null and take their own fallback.
template <class T> T* service(const char* name) {
    return PlatformRegistry::instance().get<T>(QString::fromLatin1(name));
}

// Reduces the service's answer to the state's words. No service or no answer gives "unsupported",
// a provisional permission counts as "granted", and a plain refusal reads as "default", since this
// check cannot tell whether the user was ever asked.
void readNotifyPermission(NotificationService* notifier, std::function<void(const QString&)> done) {
    if (!notifier) {
        done(QStringLiteral("unsupported"));
        return;
    }
    notifier->checkPermission(notifier, [done](NotificationService::Permission p) {
        if (!p.answered)
            done(QStringLiteral("unsupported"));
        else if (p.enabled || p.provisional)
            done(QStringLiteral("granted"));
        else
            done(QStringLiteral("default"));
    });
}

// The scheme alone is not enough: "mailto:" without an address and "http:" without a host are
// refused too.
bool isWebOrMail(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto")) return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

// A mail link keeps only the address and the fields that fill in a message; others (such as
// "attach=", which some mail programs read as a local file to send) are dropped.
QUrl mailFieldsOnly(const QUrl& url) {
    static const QStringList kept = {QStringLiteral("subject"), QStringLiteral("body"), QStringLiteral("cc"),
                                     QStringLiteral("bcc")};
    QStringList fields;
    // Splitting the encoded query keeps an "&" inside a value, written %26, from being taken for a
    // separator.
    for (const QString& field : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        // The name is decoded before it is compared, so "%61ttach=x" is seen as "attach" and
        // dropped. From "subject=Hi&attach=x&cc=a" the fields left are "subject=Hi" and "cc=a",
        // still in their encoded form.
        const QString name = QUrl::fromPercentEncoding(field.section(QLatin1Char('='), 0, 0).toUtf8());
        if (kept.contains(name, Qt::CaseInsensitive)) fields << field;
    }
    QUrl out(url);
    // A null string removes the query altogether, so no bare "?" stays behind when every field was
    // dropped.
    out.setQuery(fields.isEmpty() ? QString() : fields.join(QLatin1Char('&')), QUrl::StrictMode);
    return out;
}

} // namespace

BrowserServices::BrowserServices(QObject* parent)
    : QObject(parent) {}

BrowserServices::~BrowserServices() {
    // The player is not owned here and may outlive this object, while the timer dies with it.
    // Without this stop the looped sound would have nothing to end it.
    stopRinging();
}

void BrowserServices::boot(QObject* context, std::function<void()> done) {
    auto finish = whileAlive<>(context, std::move(done));
    auto& state = shared();
    if (state.booted) {
        finish();
        return;
    }
    // Set before the first asynchronous read, so that another call made meanwhile does not start
    // the reads again.
    state.booted = true;

    // The second half of the start-up, run after the time zone is settled. Each of its branches
    // stores a permission before calling finish, so the caller finds the state filled in.
    auto readNotifications = [finish] {
        auto* notifier = service<NotificationService>(PlatformNames::notifications);
        if (!notifier) {
            shared().notifyPermission = QStringLiteral("unsupported");
            finish();
            return;
        }
        notifier->initialize(notifier, [notifier, finish](bool ok) {
            if (!ok) {
                shared().notifyPermission = QStringLiteral("unsupported");
                finish();
                return;
            }
            readNotifyPermission(notifier, [finish](const QString& permission) {
                shared().notifyPermission = permission;
                finish();
            });
        });
    };

    auto* zones = service<TimeZoneService>(PlatformNames::timeZone);
    if (!zones) {
        state.timeZone.reset();
        readNotifications();
        return;
    }
    zones->localTimeZone(zones, [readNotifications](std::optional<QString> id) {
        // An empty name counts as no time zone, so readers have only one absent case to handle.
        if (id && id->isEmpty()) id.reset();
        shared().timeZone = id;
        readNotifications();
    });
}

bool BrowserServices::booted() {
    return shared().booted;
}

std::optional<QString> BrowserServices::timeZone() {
    return shared().timeZone;
}

QString BrowserServices::notifyPermission() {
    return shared().notifyPermission;
}

void BrowserServices::askNotifyPermission(QObject* context, std::function<void(const QString&)> done) {
    auto finish = whileAlive<const QString&>(context, std::move(done));
    // The state is stored before the caller is told, so a notify made from the callback already
    // sees the new permission. It is also kept when the caller's context has gone.
    auto store = [finish](const QString& state) {
        shared().notifyPermission = state;
        finish(state);
    };
    auto* notifier = service<NotificationService>(PlatformNames::notifications);
    if (!notifier) {
        store(QStringLiteral("denied"));
        return;
    }
    notifier->requestPermission(notifier, [store](std::optional<bool> allowed) {
        store(allowed.value_or(false) ? QStringLiteral("granted") : QStringLiteral("denied"));
    });
}

bool BrowserServices::pollsNotifications() {
    return !testModeOn();
}

void BrowserServices::resetProcessState() {
    shared() = Shared{};
}

int BrowserServices::notificationId(qint64 msSinceEpoch) {
    // Rounded down, also before the epoch.
    qint64 seconds = msSinceEpoch / 1000;
    // Division truncates toward zero, so a negative remainder needs one second less: -1500 gives
    // -1 and then -2. The mask then clears the sign bit, turning -2 into 2147483646, and 1500
    // simply gives 1.
    if (msSinceEpoch % 1000 < 0) --seconds;
    return static_cast<int>(seconds & 0x7FFFFFFF);
}

void BrowserServices::notify(const QString& title, const QString& body) {
    if (shared().notifyPermission != QLatin1String("granted")) return;
    if (auto* notifier = service<NotificationService>(PlatformNames::notifications))
        notifier->show(notificationId(Clock::now().toMSecsSinceEpoch()), title, body);
}

bool BrowserServices::ring(const QByteArray& sound) {
    // A new ring replaces the old one, so at most one timer exists. The old sound stays stopped
    // even if a later step fails.
    stopRinging();
    // The pointer clears itself if the player is destroyed, and the next ring then looks it up
    // again.
    if (!m_player) m_player = service<SoundPlayer>(PlatformNames::audioPlayer);
    if (!m_player) return false;

    QString path;
    if (!PrivateTempDir::writeOnce(QStringLiteral("ring-%1.wav").arg(sound.size()), sound, &path))
        return false;
    if (!m_player->setSource(path)) return false;
    m_player->setLooping(true);
    m_player->play();

    // Created only after every step that can fail, because ringing() takes the timer's existence
    // as the sign of a running ring.
    m_ringTimer = new QTimer(this);
    m_ringTimer->setSingleShot(true);
    connect(m_ringTimer, &QTimer::timeout, this, &BrowserServices::stopRinging);
    m_ringTimer->start(m_ringMs);
    return true;
}

void BrowserServices::stopRinging() {
    if (m_ringTimer) {
        m_ringTimer->stop();
        // This method also runs from the timer's own timeout signal, where deleting the timer
        // directly would be unsafe. Clearing the pointer makes a repeated call harmless.
        m_ringTimer->deleteLater();
        m_ringTimer = nullptr;
    }
    if (m_player) m_player->stop();
}

bool BrowserServices::ringing() const {
    return m_ringTimer != nullptr;
}

void BrowserServices::downloadText(const QString& fileName, const QString& text, const QString& mime,
                                   QObject* context, std::function<void(SaveOutcome)> done) {
    auto finish = whileAlive<SaveOutcome>(context, std::move(done));
    auto* picker = service<FilePicker>(PlatformNames::filePicker);
    if (!picker) {
        // Answers from the event loop, not from inside this call, so the caller can finish its own
        // set-up first.
        QTimer::singleShot(0, this, [finish] { finish(SaveOutcome::Failed); });
        return;
    }
    picker->saveFile(fileName, mime, text.toUtf8(), picker, finish);
}

void BrowserServices::openFiles(QObject* context, std::function<void(QStringList)> done) {
    auto finish = whileAlive<QStringList>(context, std::move(done));
    auto* picker = service<FilePicker>(PlatformNames::filePicker);
    if (!picker) {
        QTimer::singleShot(0, this, [finish] { finish({}); });
        return;
    }
    picker->openFiles(QString(), {}, true, picker, finish);
}

void BrowserServices::openImage(QObject* context, std::function<void(QString)> done) {
    auto finish = whileAlive<QString>(context, std::move(done));
    auto* picker = service<FilePicker>(PlatformNames::filePicker);
    if (!picker) {
        QTimer::singleShot(0, this, [finish] { finish(QString()); });
        return;
    }
    // Only one file may be chosen. A cancelled dialog gives an empty list, which becomes an empty
    // path.
    picker->openFiles(
        QString(), {QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp)")}, false, picker,
        [finish](const QStringList& paths) { finish(paths.isEmpty() ? QString() : paths.first()); });
}

bool BrowserServices::openUrl(const QString& url) {
    QUrl parsed(url, QUrl::StrictMode);
    // Text without a scheme, such as "example.org/page", is relative and is refused, not
    // completed.
    if (!parsed.isValid() || parsed.isRelative() || !isWebOrMail(parsed)) return false;
    if (parsed.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0)
        parsed = mailFieldsOnly(parsed);
    auto* opener = service<LinkOpener>(PlatformNames::linkOpener);
    return opener && opener->open(parsed.toString(QUrl::FullyEncoded));
}

bool BrowserServices::openFile(const QString& path) {
    // A relative path would depend on the working directory, so it is refused before any lookup.
    if (!QFileInfo(path).isAbsolute()) return false;
    auto* opener = service<LinkOpener>(PlatformNames::linkOpener);
    return opener && opener->open(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
}

void BrowserServices::currentPosition(QObject* context, std::function<void(std::optional<Position>)> done) {
    auto finish = whileAlive<std::optional<Position>>(context, std::move(done));
    auto* location = service<LocationService>(PlatformNames::location);
    if (!location) {
        QTimer::singleShot(0, this, [finish] { finish(std::nullopt); });
        return;
    }
    // Each step below is asynchronous and the service may be destroyed in between, so the pointer
    // is tested again before each use.
    QPointer<LocationService> loc(location);
    auto locate = [loc, finish](const QString& permission) {
        if (!loc || permission == QLatin1String(LocationService::denied) ||
            permission == QLatin1String(LocationService::deniedForever)) {
            finish(std::nullopt);
            return;
        }
        loc->currentPosition(positionLimitMs, loc, [finish](bool ok, double lat, double lon) {
            finish(ok ? std::optional<Position>(Position{lat, lon}) : std::nullopt);
        });
    };
    location->serviceEnabled(location, [loc, locate, finish](bool on) {
        if (!on || !loc) {
            finish(std::nullopt);
            return;
        }
        loc->checkPermission(loc, [loc, locate](const QString& permission) {
            // Only a plain denial leads to a question; a permanent one goes straight to locate,
            // which reports no position. The answer to the question also goes to locate, so the
            // user is asked at most once per call.
            if (permission == QLatin1String(LocationService::denied) && loc)
                loc->requestPermission(loc, locate);
            else
                locate(permission);
        });
    });
}

void BrowserServices::setRingDuration(int ms) {
    m_ringMs = ms;
}
