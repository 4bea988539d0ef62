#include "engine/core/BlockRecycler.h"

#include <array>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ARENA_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define ARENA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define ARENA_POISON(p, n) ((void)(p), (void)(n))
#define ARENA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine {
namespace {

constexpr std::size_t kClassBytes = 64;
constexpr std::size_t kClasses = 64;  // up to 4 KiB
// A kept block holds the link to the next kept block of its class in its first bytes.
struct KeptBlock {
    KeptBlock* next;
};
thread_local std::array<KeptBlock*, kClasses> g_kept{};
thread_local std::size_t g_made = 0;

std::size_t ClassOf(std::size_t bytes) { return (bytes + kClassBytes - 1) / kClassBytes; }

}  // namespace

void* TakeRecycledBlock(std::size_t bytes) {
    const std::size_t c = ClassOf(bytes);
    if (c == 0 || c > kClasses) return ::operator new(bytes);
    KeptBlock*& head = g_kept[c - 1];
    if (!head) {
        ++g_made;
        return ::operator new(c * kClassBytes);
    }
    KeptBlock* block = head;
    head = block->next;
    ARENA_UNPOISON(block, c * kClassBytes);
    return block;
}

void GiveRecycledBlock(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    const std::size_t c = ClassOf(bytes);
    if (c == 0 || c > kClasses) {
        ::operator delete(block);
        return;
    }
    auto* kept = static_cast<KeptBlock*>(block);
    kept->next = g_kept[c - 1];
    g_kept[c - 1] = kept;
    // The link stays readable: the leak checker follows it, so kept blocks count as reachable.
    ARENA_POISON(reinterpret_cast<char*>(kept) + sizeof(KeptBlock), c * kClassBytes - sizeof(KeptBlock));
}

std::size_t RecycledBlocksMade() { return g_made; }

}  // namespace engine
