#include "api/Utf8Validator.h"

namespace {

// Length of the valid prefix of `data` that ends on a character boundary; -1 when malformed.
qsizetype validPrefix(const unsigned char* data, qsizetype n) {
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = data[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0; // overlong
            if (c == 0xED) hi = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90; // overlong
            if (c == 0xF4) hi = 0x8F; // above U+10FFFF
        } else {
            return -1;
        }
        for (int k = 1; k < len; ++k) {
            if (i + k >= n) return i; // incomplete, but valid so far
            const unsigned char b = data[i + k];
            if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) return -1;
        }
        i += len;
    }
    return i;
}

} // namespace

bool Utf8Validator::feed(QByteArrayView chunk, std::string& out) {
    std::string joined;
    const char* data = chunk.data();
    qsizetype n = chunk.size();
    if (!m_carry.empty()) {
        joined = m_carry;
        joined.append(chunk.data(), size_t(chunk.size()));
        data = joined.data();
        n = qsizetype(joined.size());
    }
    const qsizetype valid = validPrefix(reinterpret_cast<const unsigned char*>(data), n);
    if (valid < 0) return false;
    out.append(data, size_t(valid));
    m_carry.assign(data + valid, size_t(n - valid));
    return true;
}

bool Utf8Validator::isValid(QByteArrayView bytes) {
    return validPrefix(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == bytes.size();
}
