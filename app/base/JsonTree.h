#pragma once

// The parsed tree the two readers of answers share: the generic value is built from it
// (Json.cpp), and the records of long lists read it where it stands (JsonNode.cpp). Only those two
// include this header, so simdjson's stays out of everything else.
#include "Json.h"

#include <simdjson.h>

#include <cmath>
#include <limits>

namespace json::detail {

// The parser of this thread; null when it could not be set up. A tree it gave is valid until its
// next parse, or until releaseRoom after a long text.
simdjson::dom::parser* parser();
// The same, with room for a text of `size` bytes; on a thread that keeps all its room, a long
// text's room comes in huge pages.
simdjson::dom::parser* parserFor(std::size_t size);
// Gives back the room this thread's parser took for a text of `size` bytes when that was long:
// kept, it would hold several times the text for as long as the thread lives.
void releaseRoom(std::size_t size);
// This thread's parser keeps the room of its longest text from then on: for a worker that reads
// many long texts and ends, room and all, when it has none left to read.
void keepAllRoom();
// This thread's copy of a text read without room after it, padded for the parser; releaseRoom
// gives back a long one's.
std::string& paddedCopy();
// The same with room for a text of `size` bytes and its padding.
std::string& paddedCopy(std::size_t size);
// Calls releaseRoom as it goes: held while a tree is read.
class RoomRelease {
public:
    explicit RoomRelease(std::size_t size)
        : m_size(size) {}
    ~RoomRelease() { releaseRoom(m_size); }
    RoomRelease(const RoomRelease&) = delete;
    RoomRelease& operator=(const RoomRelease&) = delete;

private:
    std::size_t m_size;
};
// A parse error the full parser would stop at as well: a bad escape (an escaped lone surrogate
// among them) or a control character in a text.
inline bool refusedByBoth(simdjson::error_code error) {
    return error == simdjson::STRING_ERROR || error == simdjson::UNESCAPED_CHARS;
}
// A "-0" the tree would read differently from the full parser (see Json.cpp).
bool mayHoldNegativeZero(std::string_view utf8);
// What a "-0" becomes in the tree once marked: a real no JSON number gives, read as the full
// parser's signed whole zero.
inline constexpr double negativeZeroMark = std::numeric_limits<double>::quiet_NaN();
inline bool isNegativeZeroMark(double value) {
    return std::isnan(value);
}
// Marks every "-0" of the tree the parser just read from `utf8` (a text that may hold one); false
// when the tree and the text do not agree, and the text goes to the full parser.
bool markNegativeZeros(simdjson::dom::parser& parser, std::string_view utf8);
// The generic value of an element of a tree already checked by `checkedTree`.
Json valueOf(simdjson::dom::element element);
// True when the full parser reads the tree as it is: no list or map past kMaxDepth and, when the
// text holds escapes, no text value holding an escaped lone surrogate.
bool checkedTree(simdjson::dom::element root, bool escapes);

} // namespace json::detail
