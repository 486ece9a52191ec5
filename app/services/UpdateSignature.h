#pragma once

#include <QByteArray>
#include <QString>

// Checks an update archive against its detached Ed25519 signature.
class UpdateSignature {
public:
    static constexpr int keyBytes = 32;
    static constexpr int signatureBytes = 64;

    // The raw key of a base64 text; empty when the text is not a key.
    static QByteArray decodeKey(const QByteArray& base64);
    // True only when `signatureFile` holds exactly one signature of the whole of `file` made with
    // the secret half of `publicKey`. Any read failure, size mismatch or empty key is false.
    static bool verify(const QString& file, const QString& signatureFile, const QByteArray& publicKey);
};
