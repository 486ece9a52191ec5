#include "SseParser.h"

#include <QChar>
#include <algorithm>
#include <cstring>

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

} // namespace

QString SseParser::typeText(std::string_view utf8) {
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
    events.reserve(chunk.size() / 64);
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
    events.reserve(chunk.size() / 64);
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
