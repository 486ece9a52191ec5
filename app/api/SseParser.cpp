#include "SseParser.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace {

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool startsWith(std::string_view line, std::string_view prefix) {
    return line.size() >= prefix.size() && line.compare(0, prefix.size(), prefix) == 0;
}

// Leading white space removed, Unicode spaces included.
std::string_view trimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && isAsciiSpace(s[i]))
        ++i;
    s.remove_prefix(i);
    if (s.empty() || static_cast<unsigned char>(s.front()) < 0x80) return s;
    // Rare: a non-ASCII character; decode to check for Unicode white space.
    const QString text = QString::fromUtf8(s.data(), qsizetype(s.size()));
    qsizetype skip = 0;
    while (skip < text.size() && (text.at(skip).isSpace() || text.at(skip) == QChar(0xFEFF)))
        ++skip;
    if (skip == 0) return s;
    s.remove_prefix(size_t(text.left(skip).toUtf8().size()));
    return s;
}

bool isJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the four hex digits of a "\u" escape at `s[at]`; -1 when they are not there.
int readHex4(std::string_view s, size_t at) {
    if (at + 4 > s.size()) return -1;
    int v = 0;
    for (size_t i = at; i < at + 4; ++i) {
        const int d = hexValue(s[i]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// Bytes that end a plain run inside a JSON text: the closing quote, an escape, a control character.
constexpr auto kTextStops = [] {
    std::array<bool, 256> stops{};
    for (int c = 0; c < 0x20; ++c)
        stops[size_t(c)] = true;
    stops[size_t('"')] = true;
    stops[size_t('\\')] = true;
    return stops;
}();

// Reads the JSON text literal starting after its opening quote at `at`; leaves `at` after the
// closing quote. False for anything the general reading might take differently or refuse (a lone
// surrogate, a control character, a bad escape); the caller then reads the data the general way.
// Sets `nonAscii` when the literal holds a byte past ASCII, so the caller knows to check UTF-8.
bool readText(std::string_view s, size_t& at, std::string& out, bool& nonAscii) {
    out.clear();
    for (;;) {
        size_t run = at;
        unsigned char seen = 0;
        while (run < s.size()) {
            const auto c = static_cast<unsigned char>(s[run]);
            if (kTextStops[c]) break;
            seen |= c;
            ++run;
        }
        if (seen & 0x80) nonAscii = true;
        out.append(s.data() + at, run - at);
        at = run;
        if (at >= s.size() || static_cast<unsigned char>(s[at]) < 0x20) return false;
        if (s[at] == '"') {
            ++at;
            return true;
        }
        if (++at >= s.size()) return false;
        const char e = s[at++];
        switch (e) {
        case '"':
        case '\\':
        case '/':
            out.push_back(e);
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
            int unit = readHex4(s, at);
            if (unit < 0) return false;
            at += 4;
            char32_t code = char32_t(unit);
            if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (at + 6 > s.size() || s[at] != '\\' || s[at + 1] != 'u') return false;
                const int low = readHex4(s, at + 2);
                if (low < 0xDC00 || low > 0xDFFF) return false;
                at += 6;
                code = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
            }
            appendUtf8(out, code);
            break;
        }
        default:
            return false;
        }
    }
}

// The data of a content-only event: a map of a "content" text and at most a "type" text beside
// it, nothing else, each key once. Other data (and any doubt) is left to the general reading.
struct ContentOnly {
    std::string content;
    std::string type;
    SseEvent::Keys keys = SseEvent::Keys::content;
};

// Reads the key whose opening quote was just passed: true when it is "content", false when "type";
// none for another key or one that cannot be read.
std::optional<bool> readKey(std::string_view s, size_t& at, bool& nonAscii) {
    // The keys come unescaped nearly always; compared where they stand.
    const std::string_view rest = s.substr(at);
    if (rest.starts_with("content\"")) {
        at += 8;
        return true;
    }
    if (rest.starts_with("type\"")) {
        at += 5;
        return false;
    }
    std::string key;
    if (!readText(s, at, key, nonAscii)) return std::nullopt;
    if (key == "content") return true;
    if (key == "type") return false;
    return std::nullopt;
}

bool readContentOnly(std::string_view s, ContentOnly& out) {
    size_t at = 0;
    bool nonAscii = false;
    const auto skipSpace = [&] {
        while (at < s.size() && isJsonSpace(s[at]))
            ++at;
    };
    const auto expect = [&](char c) {
        skipSpace();
        if (at >= s.size() || s[at] != c) return false;
        ++at;
        return true;
    };
    if (!expect('{')) return false;
    bool sawContent = false;
    bool sawType = false;
    for (;;) {
        if (!expect('"')) return false;
        const std::optional<bool> isContent = readKey(s, at, nonAscii);
        if (!isContent || (*isContent ? sawContent : sawType)) return false;
        if (!expect(':') || !expect('"') || !readText(s, at, *isContent ? out.content : out.type, nonAscii))
            return false;
        if (*isContent) {
            sawContent = true;
        } else {
            sawType = true;
            out.keys = sawContent ? SseEvent::Keys::contentThenType : SseEvent::Keys::typeThenContent;
        }
        skipSpace();
        if (at < s.size() && s[at] == ',') {
            ++at;
            continue;
        }
        if (!expect('}')) return false;
        skipSpace();
        // Bytes past ASCII can only stand inside the texts (anywhere else the reading failed);
        // they are checked as the general reading checks them.
        return at == s.size() && sawContent && (!nonAscii || json::validUtf8(s));
    }
}

// Event types every stream repeats, as texts that are shared without counting references.
QString knownType(std::string_view name) {
    switch (name.size()) {
    case 3:
        if (name == "end") return QStringLiteral("end");
        break;
    case 4:
        if (name == "card") return QStringLiteral("card");
        if (name == "step") return QStringLiteral("step");
        break;
    case 5:
        if (name == "token") return QStringLiteral("token");
        break;
    case 7:
        if (name == "message") return QStringLiteral("message");
        break;
    case 8:
        if (name == "metadata") return QStringLiteral("metadata");
        break;
    case 9:
        if (name == "reasoning") return QStringLiteral("reasoning");
        break;
    default:
        break;
    }
    return {};
}

} // namespace

SseParser::SseParser(Reading reading)
    : m_reading(reading) {}

QString SseParser::typeText(std::string_view utf8) {
    if (QString known = knownType(utf8); !known.isNull()) return known;
    for (const auto& [bytes, text] : m_types) {
        if (bytes == utf8) return text;
    }
    QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    if (m_types.size() < 16) m_types.emplace_back(std::string(utf8), text);
    return text;
}

void SseParser::readLine(std::string_view line, Fields& fields) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == ':') return;
    if (startsWith(line, "event:")) {
        std::string_view name = line.substr(6);
        while (!name.empty() && isAsciiSpace(name.front()))
            name.remove_prefix(1);
        while (!name.empty() && isAsciiSpace(name.back()))
            name.remove_suffix(1);
        const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; });
        fields.type =
            ascii ? typeText(name) : QString::fromUtf8(name.data(), qsizetype(name.size())).trimmed();
        fields.sawEvent = true;
    } else if (startsWith(line, "data:")) {
        const std::string_view value = trimLeft(line.substr(5));
        if (fields.data.empty()) {
            fields.data = value;
        } else {
            if (fields.joined.empty()) fields.joined.assign(fields.data);
            fields.joined.push_back('\n');
            fields.joined.append(value);
            fields.data = fields.joined;
        }
    }
}

void SseParser::finishBlock(Fields& fields, std::vector<SseEvent>& out, const char* readableEnd) {
    if (!fields.sawEvent && fields.data.empty()) return;
    if (m_reading == Reading::direct && !fields.data.empty()) {
        ContentOnly read;
        if (readContentOnly(fields.data, read)) {
            QString type = fields.sawEvent                        ? std::move(fields.type)
                           : read.keys == SseEvent::Keys::content ? QStringLiteral("message")
                                                                  : typeText(read.type);
            out.push_back(SseEvent::contentOnly(std::move(type), std::move(read.content), read.keys,
                                                std::move(read.type)));
            return;
        }
    }
    Json map;
    if (const std::string_view data = fields.data; !data.empty()) {
        const bool inPlace = readableEnd && data.data() != fields.joined.data() &&
                             readableEnd - (data.data() + data.size()) >= std::ptrdiff_t(json::kReadAhead);
        map = inPlace ? json::tryParseInPlace(data) : json::tryParse(data);
        if (map.is_discarded()) map = Json{{"raw", std::string(data)}};
    }
    if (!map.is_object()) map = Json::object();
    QString type = std::move(fields.type);
    if (!fields.sawEvent) {
        const Json* t = json::find(map, "type");
        if (t && !t->is_string()) throw json::TypeError("event data \"type\" must be a text");
        type = t ? typeText(t->get_ref<const std::string&>()) : QStringLiteral("message");
    }
    // Built in place: a default event would first allocate an empty map only to drop it.
    out.push_back(SseEvent{std::move(type), std::move(map)});
}

void SseParser::parseBlock(std::string_view block, std::vector<SseEvent>& out) {
    Fields fields;
    size_t start = 0;
    while (start <= block.size()) {
        size_t end = block.find('\n', start);
        if (end == std::string_view::npos) end = block.size();
        readLine(block.substr(start, end - start), fields);
        start = end + 1;
    }
    finishBlock(fields, out);
}

std::vector<SseEvent> SseParser::feed(std::string_view chunk) {
    if (chunk.find('\r') == std::string_view::npos && (m_buffer.empty() || m_buffer.back() != '\r'))
        return feedPlain(chunk);
    // A "\r" held at the end of the buffer may pair with a "\n" at the start of this chunk.
    size_t normalizeFrom = m_buffer.empty() ? 0 : m_buffer.size() - 1;
    m_buffer.append(chunk.data(), chunk.size());
    if (m_buffer.find('\r', normalizeFrom) != std::string::npos) {
        size_t w = normalizeFrom;
        for (size_t r = normalizeFrom; r < m_buffer.size(); ++r) {
            if (m_buffer[r] == '\r' && r + 1 < m_buffer.size() && m_buffer[r + 1] == '\n') continue;
            m_buffer[w++] = m_buffer[r];
        }
        m_buffer.resize(w);
    }

    std::vector<SseEvent> events;
    events.reserve(chunk.size() / 32); // events are rarely shorter
    size_t blockStart = 0;
    size_t pos = m_scanFrom;
    for (;;) {
        const size_t sep = m_buffer.find("\n\n", pos);
        if (sep == std::string::npos) break;
        parseBlock(std::string_view(m_buffer).substr(blockStart, sep - blockStart), events);
        blockStart = sep + 2;
        pos = blockStart;
    }
    if (blockStart > 0) m_buffer.erase(0, blockStart);
    // Next time, look again only from the last character (it may be the first "\n" of a pair),
    // and keep a trailing "\r" unresolved until the next chunk tells what follows it.
    m_scanFrom = m_buffer.empty() ? 0 : m_buffer.size() - 1;
    if (m_scanFrom > 0 && m_buffer.back() == '\r') --m_scanFrom;
    checkPending();
    return events;
}

std::vector<SseEvent> SseParser::feedPlain(std::string_view chunk) {
    std::vector<SseEvent> events;
    events.reserve(chunk.size() / 32); // events are rarely shorter
    size_t from = 0;
    if (!m_buffer.empty()) {
        // The held block ends at the first separator; it may be split between the two.
        if (m_buffer.back() == '\n' && !chunk.empty() && chunk.front() == '\n') {
            m_buffer.pop_back();
            from = 1;
        } else {
            const size_t sep = chunk.find("\n\n");
            if (sep == std::string_view::npos) {
                m_buffer.append(chunk.data(), chunk.size());
                m_scanFrom = m_buffer.size() - 1;
                checkPending();
                return events;
            }
            m_buffer.append(chunk.data(), sep);
            from = sep + 2;
        }
        parseBlock(m_buffer, events);
        m_buffer.clear();
    }
    // The rest is read where it stands, line by line in one pass: a blank line ends a block. Only
    // the unfinished end is kept.
    const char* const end = chunk.data() + chunk.size();
    Fields fields;
    for (size_t pos = from;;) {
        const void* found = std::memchr(chunk.data() + pos, '\n', chunk.size() - pos);
        if (!found) break;
        const size_t at = size_t(static_cast<const char*>(found) - chunk.data());
        if (at == pos) {
            finishBlock(fields, events, end);
            fields = Fields{};
            from = at + 1;
        } else {
            readLine(chunk.substr(pos, at - pos), fields);
        }
        pos = at + 1;
    }
    m_buffer.assign(chunk.substr(from));
    m_scanFrom = m_buffer.empty() ? 0 : m_buffer.size() - 1;
    checkPending();
    return events;
}

void SseParser::checkPending() {
    if (qsizetype(m_buffer.size()) <= kMaxPending) return;
    m_buffer.clear();
    m_buffer.shrink_to_fit(); // gives the held memory back
    m_scanFrom = 0;
    throw Overflow();
}

std::vector<SseEvent> SseParser::feed(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return feed(std::string_view(utf8.constData(), size_t(utf8.size())));
}
