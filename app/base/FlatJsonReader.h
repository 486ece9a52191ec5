#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// A fast reader for the shape nearly every run event has: one flat JSON object whose values are
// texts, numbers, booleans or null. For such text it gives exactly what the full parser gives
// (number kinds, key order); anything else (nesting, duplicate keys, malformed text) it declines,
// and the caller falls back to the full parser.
class FlatJsonReader {
public:
    explicit FlatJsonReader(std::string_view text)
        : m_s(text) {}

    // True and `out` set when the text is such an object.
    bool read(nlohmann::ordered_json& out);

private:
    // The two smallest steps are defined here so that they are inlined into the scanning loops.
    bool take(char c) {
        if (m_i < m_s.size() && m_s[m_i] == c) {
            ++m_i;
            return true;
        }
        return false;
    }
    void skipSpace() {
        while (m_i < m_s.size() &&
               (m_s[m_i] == ' ' || m_s[m_i] == '\n' || m_s[m_i] == '\r' || m_s[m_i] == '\t'))
            ++m_i;
    }
    bool literal(std::string_view word);
    bool readValue(nlohmann::ordered_json& value);
    bool digitAt(size_t i) const;
    bool readNumber(nlohmann::ordered_json& value);
    bool hex4(std::uint32_t& cp);
    bool copyUtf8Sequence(std::string& out);
    bool readString(std::string& out);

    std::string_view m_s;
    size_t m_i = 0;
};
