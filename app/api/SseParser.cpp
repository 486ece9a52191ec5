#include "SseParser.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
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

// Reads the four hex digits of a "\u" escape at `p`; -1 when they are not there.
int readHex4(const char* p, const char* end) {
    if (end - p < 4) return -1;
    int v = 0;
    for (int i = 0; i < 4; ++i) {
        const int d = hexValue(p[i]);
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

// The first byte at or after `p` that ends a plain run (see kTextStops), or `end`. Sets
// `nonAscii` when a byte passed over is past ASCII.
const char* skipPlain(const char* p, const char* end, bool& nonAscii) {
    static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
    // Eight bytes at a time: the lowest byte flagged by each test below is a true match (a borrow
    // only runs upward from one), so the lowest of them all is the run's end.
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    std::uint64_t passed = 0;
    while (end - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        const std::uint64_t quote = w ^ (ones * '"');
        const std::uint64_t slash = w ^ (ones * '\\');
        const std::uint64_t stops =
            (((w - ones * 0x20) & ~w) | ((quote - ones) & ~quote) | ((slash - ones) & ~slash)) & highs;
        if (stops) {
            const int plain = std::countr_zero(stops) / 8;
            // Only the bytes before the stop were passed over.
            passed |= w & ((std::uint64_t(1) << (8 * plain)) - 1);
            nonAscii |= (passed & highs) != 0;
            return p + plain;
        }
        passed |= w;
        p += 8;
    }
    nonAscii |= (passed & highs) != 0;
    while (p < end && !kTextStops[static_cast<unsigned char>(*p)]) {
        nonAscii |= static_cast<unsigned char>(*p) >= 0x80;
        ++p;
    }
    return p;
}

// Reads the JSON text literal starting after its opening quote at `p`; returns where it ends,
// after the closing quote. The text is given as it stands in the input when it holds no escape,
// else decoded into `scratch`. Null for anything the general reading might take differently or
// refuse (a lone surrogate, a control character, a bad escape); the caller then reads the data
// the general way. Sets `nonAscii` when the literal holds a byte past ASCII, so the caller knows
// to check UTF-8.
const char* readText(const char* p, const char* end, std::string& scratch, std::string_view& text,
                     bool& nonAscii) {
    // Nearly always one plain run up to the closing quote.
    const char* run = skipPlain(p, end, nonAscii);
    if (run < end && *run == '"') {
        text = std::string_view(p, size_t(run - p));
        return run + 1;
    }
    scratch.assign(p, size_t(run - p));
    p = run;
    for (;;) {
        if (p >= end || static_cast<unsigned char>(*p) < 0x20) return nullptr;
        if (*p == '"') {
            text = scratch;
            return p + 1;
        }
        if (++p >= end) return nullptr;
        const char e = *p++;
        switch (e) {
        case '"':
        case '\\':
        case '/':
            scratch.push_back(e);
            break;
        case 'b':
            scratch.push_back('\b');
            break;
        case 'f':
            scratch.push_back('\f');
            break;
        case 'n':
            scratch.push_back('\n');
            break;
        case 'r':
            scratch.push_back('\r');
            break;
        case 't':
            scratch.push_back('\t');
            break;
        case 'u': {
            const int unit = readHex4(p, end);
            if (unit < 0) return nullptr;
            p += 4;
            char32_t code = char32_t(unit);
            if (unit >= 0xDC00 && unit <= 0xDFFF) return nullptr;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (end - p < 6 || p[0] != '\\' || p[1] != 'u') return nullptr;
                const int low = readHex4(p + 2, end);
                if (low < 0xDC00 || low > 0xDFFF) return nullptr;
                p += 6;
                code = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
            }
            appendUtf8(scratch, code);
            break;
        }
        default:
            return nullptr;
        }
        run = skipPlain(p, end, nonAscii);
        scratch.append(p, size_t(run - p));
        p = run;
    }
}

// The key whose opening quote is at `p`: "content", "type" or another one; `next` is set after its
// closing quote. None when it cannot be read.
enum class Key { content, type, other };
std::optional<Key> readKey(const char* p, const char* end, const char*& next, bool& nonAscii) {
    // The keys come unescaped nearly always; compared where they stand.
    if (end - p >= 9 && std::memcmp(p, "\"content\"", 9) == 0) {
        next = p + 9;
        return Key::content;
    }
    if (end - p >= 6 && std::memcmp(p, "\"type\"", 6) == 0) {
        next = p + 6;
        return Key::type;
    }
    if (p >= end || *p != '"') return std::nullopt;
    std::string scratch;
    std::string_view key;
    next = readText(p + 1, end, scratch, key, nonAscii);
    if (!next) return std::nullopt;
    return key == "content" ? Key::content : key == "type" ? Key::type : Key::other;
}

// Where the data of a content-only event is read from.
enum class Span {
    // All of the given text is the data.
    whole,
    // The data is the rest of a line, which ends at the next "\n" (the text holds no "\r"); the
    // reading stops there, before the "\n".
    line,
};

// The texts of a content-only event's data, as they stand in the input or in the reader's scratch.
struct ContentOnly {
    std::string_view content;
    std::string_view type;
    SseEvent::Keys keys = SseEvent::Keys::content;
};

// Reads, from `p`, the data of a content-only event: a map of a "content" text and at most a
// "type" text beside it, nothing else, each key once; returns where it ends (past any blanks
// after it). Null for other data (and any doubt), left to the general reading.
template <Span span>
const char* readContentOnly(const char* p, const char* end, std::string& contentScratch,
                            std::string& typeScratch, ContentOnly& out) {
    const char* const start = p;
    bool nonAscii = false;
    const auto skipSpace = [end](const char* at) {
        if constexpr (span == Span::line) {
            while (at < end && (*at == ' ' || *at == '\t'))
                ++at;
        } else {
            while (at < end && isJsonSpace(*at))
                ++at;
        }
        return at;
    };
    // Past `c` after any blanks; null when something else stands there.
    const auto expect = [&](const char* at, char c) -> const char* {
        at = skipSpace(at);
        return at < end && *at == c ? at + 1 : nullptr;
    };
    // Past a closing "}" and the blanks after it, where the data must end; null when it does not.
    const auto close = [&](const char* at) -> const char* {
        at = expect(at, '}');
        if (!at) return nullptr;
        at = skipSpace(at);
        const bool ended = span == Span::line ? at < end && *at == '\n' : at == end;
        // Bytes past ASCII can only stand inside the texts (anywhere else the reading failed);
        // they are checked as the general reading checks them.
        if (!ended || (nonAscii && !json::validUtf8(std::string_view(start, size_t(at - start)))))
            return nullptr;
        return at;
    };
    // The two layouts the service sends are matched first, without looking for blanks.
    constexpr std::string_view typeFirst = "{\"type\":\"";
    constexpr std::string_view contentNext = ",\"content\":\"";
    constexpr std::string_view contentFirst = "{\"content\":\"";
    const auto startsHere = [end](const char* at, std::string_view literal) {
        return size_t(end - at) >= literal.size() && std::memcmp(at, literal.data(), literal.size()) == 0;
    };
    if (startsHere(p, typeFirst)) {
        const char* at = readText(p + typeFirst.size(), end, typeScratch, out.type, nonAscii);
        if (at && startsHere(at, contentNext) &&
            (at = readText(at + contentNext.size(), end, contentScratch, out.content, nonAscii))) {
            out.keys = SseEvent::Keys::typeThenContent;
            return close(at);
        }
    } else if (startsHere(p, contentFirst)) {
        const char* at = readText(p + contentFirst.size(), end, contentScratch, out.content, nonAscii);
        if (at && at < end && *at == '}') {
            out.keys = SseEvent::Keys::content;
            return close(at);
        }
    }
    // Any other layout: blanks, the other order, escaped keys, or something to refuse.
    nonAscii = false;
    out = ContentOnly{};
    p = expect(p, '{');
    if (!p) return nullptr;
    bool sawContent = false;
    bool sawType = false;
    for (;;) {
        p = skipSpace(p);
        const std::optional<Key> key = readKey(p, end, p, nonAscii);
        if (!key || *key == Key::other || (*key == Key::content ? sawContent : sawType)) return nullptr;
        if (!(p = expect(p, ':')) || !(p = expect(p, '"'))) return nullptr;
        if (*key == Key::content) {
            p = readText(p, end, contentScratch, out.content, nonAscii);
            sawContent = true;
        } else {
            p = readText(p, end, typeScratch, out.type, nonAscii);
            sawType = true;
            out.keys = sawContent ? SseEvent::Keys::contentThenType : SseEvent::Keys::typeThenContent;
        }
        if (!p) return nullptr;
        p = skipSpace(p);
        if (p < end && *p == ',') {
            ++p;
            continue;
        }
        return sawContent ? close(p) : nullptr;
    }
}

// Event types every stream repeats, as texts that are shared without counting references.
const QString kEnd = QStringLiteral("end");
const QString kCard = QStringLiteral("card");
const QString kStep = QStringLiteral("step");
const QString kToken = QStringLiteral("token");
const QString kMessage = QStringLiteral("message");
const QString kMetadata = QStringLiteral("metadata");
const QString kReasoning = QStringLiteral("reasoning");

const QString* knownType(std::string_view name) {
    switch (name.size()) {
    case 3:
        if (name == "end") return &kEnd;
        break;
    case 4:
        if (name == "card") return &kCard;
        if (name == "step") return &kStep;
        break;
    case 5:
        if (name == "token") return &kToken;
        break;
    case 7:
        if (name == "message") return &kMessage;
        break;
    case 8:
        if (name == "metadata") return &kMetadata;
        break;
    case 9:
        if (name == "reasoning") return &kReasoning;
        break;
    default:
        break;
    }
    return nullptr;
}

} // namespace

SseParser::SseParser(Reading reading)
    : m_reading(reading) {}

const QString& SseParser::typeText(std::string_view utf8) {
    if (const QString* known = knownType(utf8)) return *known;
    for (const auto& [bytes, text] : m_types) {
        if (bytes == utf8) return text;
    }
    QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    if (m_types.size() < 16) return m_types.emplace_back(std::string(utf8), std::move(text)).second;
    m_otherType = std::move(text);
    return m_otherType;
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
        const char* data = fields.data.data();
        ContentOnly read;
        if (readContentOnly<Span::whole>(data, data + fields.data.size(), m_content, m_dataType, read)) {
            addContentOnly(fields.sawEvent, std::move(fields.type), read.content, read.keys, read.type, out);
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
        type = t ? typeText(t->get_ref<const std::string&>()) : kMessage;
    }
    // Built in place: a default event would first allocate an empty map only to drop it.
    out.push_back(SseEvent{std::move(type), std::move(map)});
}

void SseParser::addContentOnly(bool named, QString type, std::string_view content, SseEvent::Keys keys,
                               std::string_view dataType, std::vector<SseEvent>& out) {
    if (!named) type = keys == SseEvent::Keys::content ? kMessage : typeText(dataType);
    out.emplace_back(SseEvent::ContentOnly{}, std::move(type), content, keys, dataType);
}

size_t SseParser::readCommonBlock(std::string_view chunk, size_t pos, std::vector<SseEvent>& out) {
    constexpr size_t none = std::string_view::npos;
    QString type;
    const bool named = chunk.substr(pos).starts_with("event:");
    if (named) {
        const void* found = std::memchr(chunk.data() + pos, '\n', chunk.size() - pos);
        if (!found) return none;
        const size_t lineEnd = size_t(static_cast<const char*>(found) - chunk.data());
        std::string_view name = chunk.substr(pos + 6, lineEnd - pos - 6);
        while (!name.empty() && isAsciiSpace(name.front()))
            name.remove_prefix(1);
        while (!name.empty() && isAsciiSpace(name.back()))
            name.remove_suffix(1);
        if (!std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; })) return none;
        type = typeText(name);
        pos = lineEnd + 1;
    }
    if (!chunk.substr(pos).starts_with("data:")) return none;
    size_t at = pos + 5;
    // The blanks a data line's value loses; one starting past ASCII is left to the line reading.
    while (at < chunk.size() &&
           (chunk[at] == ' ' || chunk[at] == '\t' || chunk[at] == '\f' || chunk[at] == '\v'))
        ++at;
    if (at >= chunk.size() || chunk[at] != '{') return none;
    ContentOnly read;
    const char* const end = chunk.data() + chunk.size();
    const char* const lineEnd =
        readContentOnly<Span::line>(chunk.data() + at, end, m_content, m_dataType, read);
    // Only a block that ends right after its data line (and in this chunk) is read here.
    if (!lineEnd || end - lineEnd < 2 || lineEnd[1] != '\n') return none;
    addContentOnly(named, std::move(type), read.content, read.keys, read.type, out);
    return size_t(lineEnd + 2 - chunk.data());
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
        if (pos == from && m_reading == Reading::direct) {
            // Nearly every block is a content-only event of one of two shapes, read in one pass.
            if (const size_t next = readCommonBlock(chunk, pos, events); next != std::string_view::npos) {
                pos = from = next;
                continue;
            }
        }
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
