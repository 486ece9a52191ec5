#pragma once

namespace localzone {

// Called first thing in main, before any thread starts. With TZ unset, the C library reads the
// zone file's status again on every local-time conversion (a file-system call each time), and a
// list of thousands of dated rows converts thousands of times. Naming the same file the library
// would use lets it keep what it read. TZ already set, or no zone file: nothing changes.
void pin();

} // namespace localzone
