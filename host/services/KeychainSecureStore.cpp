#include "KeychainSecureStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <qt6keychain/keychain.h>

namespace {
const QString secretService = QStringLiteral("org.freedesktop.secrets");
}

KeychainSecureStore::KeychainSecureStore(const QString& service, QObject* parent)
    : SecureStore(parent)
    , m_service(service) {}

bool KeychainSecureStore::available() const {
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    if (bus.interface()->isServiceRegistered(secretService)) return true;
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(secretService);
}

// Jobs have no parent: the keyring answers through a callback that holds the job, so a job
// freed in flight (with a store that goes away first) would be called after it was freed.
// Each job deletes itself once finished; the caller's context guards the answer.
void KeychainSecureStore::read(const QString& key, QObject* context, ReadDone done) {
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setInsecureFallback(false);
    job->setKey(key);
    connect(job, &QKeychain::Job::finished, context, [done = std::move(done)](QKeychain::Job* j) {
        auto* read = static_cast<QKeychain::ReadPasswordJob*>(j);
        if (read->error() != QKeychain::NoError) return done(std::nullopt);
        done(read->textData());
    });
    job->start();
}

void KeychainSecureStore::write(const QString& key, const QString& value, QObject* context, Done done) {
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->setTextData(value);
    connect(job, &QKeychain::Job::finished, context,
            [done = std::move(done)](QKeychain::Job* j) { done(j->error() == QKeychain::NoError); });
    job->start();
}

void KeychainSecureStore::remove(const QString& key, QObject* context, Done done) {
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setInsecureFallback(false);
    job->setKey(key);
    connect(job, &QKeychain::Job::finished, context, [done = std::move(done)](QKeychain::Job* j) {
        done(j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound);
    });
    job->start();
}
