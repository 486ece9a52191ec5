/*
 * Reads one flat JSON object in a single pass from left to right. The methods share the position
 * m_i: each step moves it past what it accepted, and the first false ends the whole read, so
 * nothing is ever rewound. Declining is therefore cheap to express but leaves the position
 * wherever it stopped. Since m_i is not set back, a reader serves one read.
 */
#include "FlatJsonReader.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

// Writes one code point as one to four bytes, six bits in each continuation byte. U+00E9 gives
// 0xC0 | 3 and 0x80 | 0x29, that is C3 A9. Surrogates must be ruled out by the caller, as they
// would pass here as three bytes.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

} // namespace

// The object is built aside and moved into `out` only at the very end, so a declined text leaves
// `out` as it was.
bool FlatJsonReader::read(nlohmann::ordered_json& out) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    auto& members = object.get_ref<nlohmann::ordered_json::object_t&>();
    members.reserve(4);
    skipSpace();
    if (!take('{')) return false;
    skipSpace();
    if (!take('}')) {
        for (;;) {
            std::string key;
            skipSpace();
            if (!take('"') || !readString(key)) return false;
            for (const auto& member : members) {
                if (member.first == key) return false; // the full parser decides which one wins
            }
            skipSpace();
            if (!take(':')) return false;
            skipSpace();
            nlohmann::ordered_json value;
            if (!readValue(value)) return false;
            // Appending keeps the order of the text but looks for no equal key, so it relies on
            // the loop above having ruled one out.
            members.emplace_back(std::move(key), std::move(value));
            skipSpace();
            // After a comma the loop demands another key, so a trailing comma as in {"a":1,} is
            // declined.
            if (take(',')) continue;
            if (take('}')) break;
            return false;
        }
    }
    skipSpace();
    // Anything but white space after the closing brace declines the text, even a second object.
    if (m_i != m_s.size()) return false;
    out = std::move(object);
    return true;
}

bool FlatJsonReader::literal(std::string_view word) {
    if (m_s.substr(m_i, word.size()) != word) return false;
    m_i += word.size();
    return true;
}

// The first character decides the kind. For the three words the value is set before the word is
// checked, which is harmless because a false return discards the whole object.
bool FlatJsonReader::readValue(nlohmann::ordered_json& value) {
    if (m_i >= m_s.size()) return false;
    switch (m_s[m_i]) {
    case '"': {
        ++m_i;
        std::string text;
        if (!readString(text)) return false;
        value = std::move(text);
        return true;
    }
    case 't':
        value = true;
        return literal("true");
    case 'f':
        value = false;
        return literal("false");
    case 'n':
        value = nullptr;
        return literal("null");
    default:
        // An opening '{' or '[' also lands here and fails for want of a digit, which is how nested
        // values are declined.
        return readNumber(value);
    }
}

bool FlatJsonReader::digitAt(size_t i) const {
    return i < m_s.size() && m_s[i] >= '0' && m_s[i] <= '9';
}

// Walks the JSON number grammar first and converts afterwards, because from_chars alone would
// accept forms JSON forbids, such as "1." or "01".
bool FlatJsonReader::readNumber(nlohmann::ordered_json& value) {
    const size_t start = m_i;
    const bool negative = take('-');
    if (!digitAt(m_i)) return false;
    // A leading zero stands alone: in "01" the number ends after the 0, and read() then declines
    // at the 1, which is neither a comma nor a brace.
    if (m_s[m_i] == '0') {
        ++m_i;
    } else {
        while (digitAt(m_i))
            ++m_i;
    }
    bool real = false;
    if (take('.')) {
        if (!digitAt(m_i)) return false;
        while (digitAt(m_i))
            ++m_i;
        real = true;
    }
    if (m_i < m_s.size() && (m_s[m_i] == 'e' || m_s[m_i] == 'E')) {
        ++m_i;
        // One sign at most: after a '+', a '-' fails the digit check below.
        if (!take('+')) take('-');
        if (!digitAt(m_i)) return false;
        while (digitAt(m_i))
            ++m_i;
        real = true;
    }
    const char* first = m_s.data() + start;
    const char* last = m_s.data() + m_i;
    // Like the full parser: non-negative whole numbers are unsigned, negative ones signed,
    // the rest (and whole numbers out of range, which we leave to it) real.
    if (real) {
        double d = 0;
        const auto r = std::from_chars(first, last, d);
        // A real out of range, such as 1e999, is declined here and not rounded to infinity.
        if (r.ec != std::errc() || r.ptr != last || !std::isfinite(d)) return false;
        value = d;
    } else if (negative) {
        std::int64_t i = 0;
        const auto r = std::from_chars(first, last, i);
        if (r.ec != std::errc() || r.ptr != last) return false;
        value = i;
    } else {
        std::uint64_t u = 0;
        const auto r = std::from_chars(first, last, u);
        // 18446744073709551615 still fits; one more is out of range and declines the object.
        if (r.ec != std::errc() || r.ptr != last) return false;
        value = u;
    }
    return true;
}

// Reads exactly four hex digits in either case, the highest first: "00e9" gives 0xE9.
bool FlatJsonReader::hex4(std::uint32_t& cp) {
    if (m_i + 4 > m_s.size()) return false;
    cp = 0;
    for (int k = 0; k < 4; ++k) {
        const char c = m_s[m_i++];
        cp <<= 4;
        if (c >= '0' && c <= '9')
            cp |= std::uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            cp |= std::uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            cp |= std::uint32_t(c - 'A' + 10);
        else
            return false;
    }
    return true;
}

// Copies one multi-byte character. The lead byte fixes the length and narrows the range of the
// second byte, which is where the bad forms show: E0 80 is overlong, ED A0 begins a surrogate, and
// F4 90 lies past the last code point.
bool FlatJsonReader::copyUtf8Sequence(std::string& out) {
    // As strict as the full parser: no overlong forms, no surrogates, nothing above U+10FFFF.
    const auto byte = [&](size_t i) {
        // Past the end this gives 0, which is in no accepted range, so a cut sequence fails
        // without a separate length check.
        return i < m_s.size() ? unsigned(static_cast<unsigned char>(m_s[i])) : 0u;
    };
    const unsigned b0 = byte(m_i);
    size_t length = 0;
    unsigned lo = 0x80;
    unsigned hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 == 0xE0) {
        length = 3;
        lo = 0xA0;
    } else if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF) {
        length = 3;
    } else if (b0 == 0xED) {
        length = 3;
        hi = 0x9F;
    } else if (b0 == 0xF0) {
        length = 4;
        lo = 0x90;
    } else if (b0 >= 0xF1 && b0 <= 0xF3) {
        length = 4;
    } else if (b0 == 0xF4) {
        length = 4;
        hi = 0x8F;
    } else {
        return false;
    }
    const unsigned b1 = byte(m_i + 1);
    if (b1 < lo || b1 > hi) return false;
    for (size_t k = 2; k < length; ++k) {
        const unsigned b = byte(m_i + k);
        if (b < 0x80 || b > 0xBF) return false;
    }
    out.append(m_s.data() + m_i, length);
    m_i += length;
    return true;
}

// Expects the opening quote to be consumed already, and consumes the closing one. Decoded text is
// appended to `out`. Raw control characters, unknown escapes and a missing closing quote all
// decline.
bool FlatJsonReader::readString(std::string& out) {
    for (;;) {
        // Plain ASCII runs are copied in one step.
        size_t run = m_i;
        while (run < m_s.size()) {
            const auto c = static_cast<unsigned char>(m_s[run]);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
            ++run;
        }
        out.append(m_s.data() + m_i, run - m_i);
        m_i = run;
        if (m_i >= m_s.size()) return false;
        const auto c = static_cast<unsigned char>(m_s[m_i]);
        if (c == '"') {
            ++m_i;
            return true;
        }
        if (c < 0x20) return false;
        if (c >= 0x80) {
            if (!copyUtf8Sequence(out)) return false;
            continue;
        }
        ++m_i; // a backslash
        if (m_i >= m_s.size()) return false;
        switch (m_s[m_i++]) {
        case '"':
            out.push_back('"');
            break;
        case '\\':
            out.push_back('\\');
            break;
        case '/':
            out.push_back('/');
            break;
        case 'b':
            out.push_back('\b');
            break;
        case 'f':
            out.push_back('\f');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'u': {
            std::uint32_t cp = 0;
            if (!hex4(cp)) return false;
            // A low half may only follow a high one, so meeting it first is an error.
            if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                std::uint32_t low = 0;
                if (!take('\\') || !take('u') || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            appendUtf8(out, cp);
            break;
        }
        default:
            return false;
        }
    }
}
