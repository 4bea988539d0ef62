#pragma once
// Heap allocations made by the whole process so far. Every benchmark executable links
// support/Allocations.cpp, which replaces the global operator new to count them; a figure is the
// difference of two readings around the work measured.

#include <cstddef>

namespace bench {

long Allocations();

// Called with the size of every allocation while set (null: none). For a benchmark's own tracer
// of where allocations come from; it must not allocate through operator new itself.
using AllocationHook = void (*)(std::size_t size);
void SetAllocationHook(AllocationHook hook);

}  // namespace bench
