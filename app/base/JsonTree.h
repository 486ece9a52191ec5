#pragma once

// The parsed tree the two readers of answers share: the generic value is built from it
// (Json.cpp), and the records of long lists read it where it stands (JsonNode.cpp). Only those two
// include this header, so simdjson's stays out of everything else.
#include "Json.h"

#include <simdjson.h>

namespace json::detail {

// The one parser of the window's thread; null when it could not be set up. A tree it gave is valid
// until its next parse.
simdjson::dom::parser* parser();
// A "-0" the tree would read differently from the full parser (see Json.cpp).
bool mayHoldNegativeZero(std::string_view utf8);
// The generic value of an element of a tree already checked by `checkedTree`.
Json valueOf(simdjson::dom::element element);
// True when the full parser reads the tree as it is: no list or map past kMaxDepth and, when the
// text holds escapes, no text value holding an escaped lone surrogate.
bool checkedTree(simdjson::dom::element root, bool escapes);

} // namespace json::detail
