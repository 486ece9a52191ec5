/*
 * Keeps secrets in a map and reports results through a zero timer. The map is read or changed
 * during the call itself; only the callback waits, so a test can inspect entries straight away.
 */
#pragma once

#include "platform/SecureStore.h"

#include <QMap>
#include <QPointer>
#include <QTimer>

// In-memory secure store. Calls complete on the next event-loop turn, like a real keyring.
class FakeSecureStore : public SecureStore {
    Q_OBJECT
public:
    using SecureStore::SecureStore;

    QMap<QString, QString> entries;
    bool isAvailable = true;
    bool failWrites = false;
    int reads = 0;
    int writes = 0;

    bool available() const override { return isAvailable; }
    void read(const QString& key, QObject* context, ReadDone done) override {
        ++reads;
        // The value is fixed now, so a write made before the callback does not alter it. While
        // unavailable, a kept entry reads as missing.
        const auto value =
            isAvailable && entries.contains(key) ? std::optional<QString>(entries.value(key)) : std::nullopt;
        later(context, [done, value] { done(value); });
    }
    void write(const QString& key, const QString& value, QObject* context, Done done) override {
        ++writes;
        const bool ok = isAvailable && !failWrites;
        // A failed write leaves the earlier value in place.
        if (ok) entries.insert(key, value);
        later(context, [done, ok] { done(ok); });
    }
    void remove(const QString& key, QObject* context, Done done) override {
        entries.remove(key);
        later(context, [done, ok = isAvailable] { done(ok); });
    }

private:
    static void later(QObject* context, std::function<void()> fn) {
        // If context is destroyed before the next turn, fn does not run.
        QTimer::singleShot(0, context, std::move(fn));
    }
};
