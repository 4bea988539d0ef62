#pragma once
// Heap allocations made by the whole process so far. Every benchmark executable links
// support/Allocations.cpp, which replaces the global operator new to count them; a figure is the
// difference of two readings around the work measured.

namespace bench {

long Allocations();

}  // namespace bench
