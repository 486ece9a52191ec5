#pragma once

#ifdef MORVIK_MIMALLOC
#include <mimalloc.h>
#endif

// The allocator's settings of the program, applied before anything is allocated; the benchmarks
// apply them too, so they measure what the program does.
inline void tuneAllocator() {
#ifdef MORVIK_MIMALLOC
    // A streamed answer frees and makes much the same memory every frame. Emptied pages go back
    // to the system after a second's pause, not 25 ms, so a frame does not fault them in again.
    mi_option_set(mi_option_decommit_delay, 1000);
#endif
}
