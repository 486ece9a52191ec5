#pragma once

#include "platform/SecureStore.h"

// Secrets in the desktop keyring over the Secret Service (never a plain-text fallback).
class KeychainSecureStore : public SecureStore {
    Q_OBJECT
public:
    explicit KeychainSecureStore(const QString& service = QStringLiteral("Morvik"),
                                 QObject* parent = nullptr);

    bool available() const override;
    void read(const QString& key, QObject* context, ReadDone done) override;
    void write(const QString& key, const QString& value, QObject* context, Done done) override;
    void remove(const QString& key, QObject* context, Done done) override;

private:
    QString m_service;
};
