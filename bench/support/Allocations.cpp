#include "bench/support/Allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
std::atomic<bench::AllocationHook> g_hook{nullptr};
}  // namespace

long bench::Allocations() { return g_allocations.load(std::memory_order_relaxed); }
void bench::SetAllocationHook(AllocationHook hook) { g_hook.store(hook, std::memory_order_relaxed); }

// The array forms and the library's own allocations come through here too: the standard library's
// operator new[] calls this one.
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (bench::AllocationHook hook = g_hook.load(std::memory_order_relaxed)) hook(size);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
