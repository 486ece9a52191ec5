#include "api/Utf8Validator.h"

#include "base/Json.h"

namespace {

// Where the last, possibly incomplete, character of `data` starts; n when it is complete.
qsizetype completeEnd(const unsigned char* data, qsizetype n) {
    for (qsizetype k = 1; k <= 3 && k <= n; ++k) {
        const unsigned char c = data[n - k];
        if ((c & 0xC0) == 0x80) continue; // a continuation byte: look further back
        if (c < 0xC0) return n;
        const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        return length > k ? n - k : n;
    }
    return n;
}

} // namespace

bool Utf8Validator::feed(QByteArrayView chunk, std::string& out) {
    const char* data = chunk.data();
    qsizetype n = chunk.size();
    if (!m_carry.empty()) {
        // Only the held character is completed from the front of this piece; the rest of the
        // piece is checked where it stands.
        const auto lead = static_cast<unsigned char>(m_carry.front());
        const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        const qsizetype take = qMin(length - qsizetype(m_carry.size()), n);
        for (qsizetype i = 0; i < take; ++i) {
            if ((static_cast<unsigned char>(data[i]) & 0xC0) != 0x80) return false;
            m_carry.push_back(data[i]);
        }
        data += take;
        n -= take;
        if (qsizetype(m_carry.size()) < length) return true; // still incomplete
        if (!json::validUtf8(m_carry)) return false;
        out.append(m_carry);
        m_carry.clear();
    }
    // At most three bytes are held back; a malformed one among them fails with the next piece or
    // at the end of the stream.
    const qsizetype end = completeEnd(reinterpret_cast<const unsigned char*>(data), n);
    if (!json::validUtf8(std::string_view(data, size_t(end)))) return false;
    out.append(data, size_t(end));
    m_carry.assign(data + end, size_t(n - end));
    return true;
}

bool Utf8Validator::isValid(QByteArrayView bytes) {
    return json::validUtf8(std::string_view(bytes.data(), size_t(bytes.size())));
}
