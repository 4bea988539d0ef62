/*
 * Aggregates heap allocations by call stack: the hook that Start installs runs inside operator
 * new, hashes the current backtrace and bumps the matching slot of a fixed table. Stop unhooks it,
 * and Print sorts the table, resolves the addresses to names and clears it. Stop comes before
 * Print, because sorting moves entries away from the slots their hashes lead to.
 */
#include "bench/support/AllocationTrace.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include "bench/support/Allocations.h"

namespace {

struct Stack {
    // Deeper stacks are cut to the 16 innermost frames, so two that differ only further out share
    // one entry.
    std::array<void*, 16> frames{};
    int depth = 0;
    // Zero marks a free slot, which is how the probe in Record knows where to stop.
    long count = 0;
    std::size_t bytes = 0;
};

constexpr int kStacks = 4096;  // a power of two: the table is open-addressed by the stack's hash
std::array<Stack, kStacks> g_stacks;
int g_count = 0;
long g_untraced = 0;  // allocations past a full table
// Keeps an allocation made while recording from re-entering Record on the same thread.
thread_local bool g_inside = false;

void Record(std::size_t size) {
    if (g_inside) return;
    g_inside = true;
    Stack s;
    s.depth = backtrace(s.frames.data(), static_cast<int>(s.frames.size()));
    std::uintptr_t hash = static_cast<std::uintptr_t>(s.depth);
    for (int f = 0; f < s.depth; ++f) hash = hash * 1000003u ^ reinterpret_cast<std::uintptr_t>(s.frames[static_cast<size_t>(f)]);
    // Capping the load at 3072 of 4096 slots leaves free ones, so the probe below must end. The
    // test precedes the lookup, so from then on even stacks already in the table count as
    // untraced.
    if (g_count >= kStacks * 3 / 4) {
        ++g_untraced;
        g_inside = false;
        return;
    }
    // The mask wraps the linear probe from slot 4095 to 0.
    for (std::size_t i = hash & (kStacks - 1);; i = (i + 1) & (kStacks - 1)) {
        Stack& k = g_stacks[i];
        if (k.count == 0) {
            s.count = 1;
            s.bytes = size;
            k = s;
            ++g_count;
            break;
        }
        if (k.depth == s.depth && std::equal(s.frames.begin(), s.frames.begin() + s.depth, k.frames.begin())) {
            ++k.count;
            k.bytes += size;
            break;
        }
    }
    g_inside = false;
}

// One frame as "function +offset-in-function  (binary +offset-in-binary)".
void PrintFrame(std::FILE* out, void* address) {
    Dl_info info{};
    if (!dladdr(address, &info)) {
        std::fprintf(out, "    %p\n", address);
        return;
    }
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    const auto base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    const char* binary = info.dli_fname ? std::strrchr(info.dli_fname, '/') : nullptr;
    binary = binary ? binary + 1 : (info.dli_fname ? info.dli_fname : "?");
    if (info.dli_sname) {
        int status = 0;
        char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        const char* name = status == 0 && demangled ? demangled : info.dli_sname;
        // A return address points past its call, so the binary offset is one less, to fall inside
        // the call: base + 0x1234 prints as +0x1233.
        std::fprintf(out, "    %.200s +0x%lx  (%s +0x%lx)\n", name,
                     static_cast<unsigned long>(at - reinterpret_cast<std::uintptr_t>(info.dli_saddr)), binary,
                     static_cast<unsigned long>(at - base - 1));
        std::free(demangled);
    } else {
        std::fprintf(out, "    ?  (%s +0x%lx)\n", binary, static_cast<unsigned long>(at - base - 1));
    }
}

}  // namespace

bool bench::AllocationTrace::Wanted(const char* variable) {
    const char* v = std::getenv(variable);
    return v && *v && std::strcmp(v, "0") != 0;
}

void bench::AllocationTrace::Start() {
    void* warm[2];
    backtrace(warm, 2);
    SetAllocationHook(&Record);
}

void bench::AllocationTrace::Stop() { SetAllocationHook(nullptr); }

void bench::AllocationTrace::Print(std::FILE* out, int limit) {
    // Free slots have count 0 and sink to the end, leaving the used ones in the first g_count
    // places.
    std::sort(g_stacks.begin(), g_stacks.end(), [](const Stack& a, const Stack& b) { return a.count > b.count; });
    long total = g_untraced;
    for (int i = 0; i < g_count; ++i) total += g_stacks[static_cast<size_t>(i)].count;
    std::fprintf(out, "=== %ld allocations traced from %d call stacks (%ld past a full table)\n", total, g_count, g_untraced);
    for (int i = 0; i < g_count && i < limit; ++i) {
        const Stack& s = g_stacks[static_cast<size_t>(i)];
        std::fprintf(out, "--- %ld allocations, %zu bytes, from:\n", s.count, s.bytes);
        // Frames 0-1 are the tracer and operator new.
        for (int f = 2; f < s.depth; ++f) PrintFrame(out, s.frames[static_cast<size_t>(f)]);
    }
    g_stacks.fill(Stack{});
    g_count = 0;
    g_untraced = 0;
}
