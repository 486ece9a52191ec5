#pragma once

#include <cstddef>

namespace hugepages {

// Room at least this long is worth asking for in huge pages.
constexpr std::size_t worthFrom = std::size_t(4) << 20;

// Asks the system to back the untouched part of [begin, begin + bytes) with huge pages when it is
// first written. A long answer's buffers are new memory every time they grow; taken 4 KB at a time
// their first writes cost several times the parse itself. Only whole huge pages inside the range
// are asked for, so memory around it is left as it is. A system that does not offer them (or
// refuses) keeps small pages. Making a huge page may wait while the system gathers one: not for
// the window's thread.
void advise(const void* begin, std::size_t bytes);

} // namespace hugepages
