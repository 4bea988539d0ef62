#pragma once
// Where a benchmark's allocations come from: while tracing is on, every allocation records its
// call stack in a fixed table (the tracer itself never allocates); Print lists the stacks, most
// allocations first, each frame resolved to a function and an offset in its binary (resolve a
// line with `addr2line -C -f -i -e BINARY OFFSET` on a build with line tables).
//
// A benchmark turns it on with its own environment switch (e.g. GAMEPLAY_BENCH_TRACE=1) around the
// work it counts, so the figures it reports and the stacks it prints cover the same allocations.

#include <cstdio>

namespace bench {

class AllocationTrace {
public:
    // True when the environment variable is set to anything but "" or "0".
    static bool Wanted(const char* variable);
    // Starts recording (loads the unwinder first: its first use allocates).
    static void Start();
    // Stops recording; the table is kept for Print.
    static void Stop();
    // Prints the recorded stacks to `out` (at most `limit` of them) and empties the table.
    static void Print(std::FILE* out, int limit = 40);
};

}  // namespace bench
