/*
 * Turns a base64 text into raw Ed25519 key bytes and checks a file against its detached signature
 * with libsodium. Bad input and failed reads collapse into an empty key or false, so a caller
 * learns no cause.
 */
#include "UpdateSignature.h"

#include <QFile>
#include <sodium.h>

QByteArray UpdateSignature::decodeKey(const QByteArray& base64) {
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != keyBytes) return {};
    return decoded.decoded;
}

bool UpdateSignature::verify(const QString& file, const QString& signatureFile, const QByteArray& publicKey) {
    // sodium_init gives 1 when the library is already set up, so a negative result alone means
    // failure.
    if (publicKey.size() != keyBytes || sodium_init() < 0) return false;
    QFile sig(signatureFile);
    if (!sig.open(QIODevice::ReadOnly) || sig.size() != signatureBytes) return false;
    const QByteArray signature = sig.readAll();
    // readAll may return less than size() announced, and libsodium reads 64 bytes from the pointer
    // regardless.
    if (signature.size() != signatureBytes) return false;

    QFile data(file);
    if (!data.open(QIODevice::ReadOnly)) return false;
    const qint64 size = data.size();
    // Mapped rather than read so a large archive is not copied into memory.
    const uchar* bytes = size > 0 ? data.map(0, size) : reinterpret_cast<const uchar*>("");
    if (!bytes) return false;
    const bool ok =
        crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()), bytes,
                                    static_cast<unsigned long long>(size),
                                    reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
    if (size > 0) data.unmap(const_cast<uchar*>(bytes));
    return ok;
}
