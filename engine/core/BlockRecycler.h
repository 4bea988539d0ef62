#pragma once
// Reused small blocks: memory of up to 4 KiB, in 64-byte size classes, that is kept when given
// back and handed out again for the next request of the same class, per thread. Coroutine frames
// and the kit pools' queues take their memory here, so what comes and goes every frame (a
// routine per dead enemy, the pool queues' blocks) stops allocating once the most blocks alive at
// once have been made. Kept blocks are never returned to the heap; they stay reachable, so they
// are no leak. Under AddressSanitizer a kept block is poisoned past its link to the next kept
// block, so a use after it was given back is still reported.

#include <cstddef>

namespace engine {

// A block of at least `bytes`; a kept one when its class has one.
void* TakeRecycledBlock(std::size_t bytes);
// Gives back a block from TakeRecycledBlock with the same `bytes`.
void GiveRecycledBlock(void* block, std::size_t bytes) noexcept;
// How many blocks of the reused classes this thread has taken from the heap so far (for tests and
// benchmarks: steady use makes none).
std::size_t RecycledBlocksMade();

// A standard allocator over the reused blocks (for containers that come and go by the block, such
// as a queue's segments).
template <class T>
struct RecyclingAllocator {
    using value_type = T;
    RecyclingAllocator() = default;
    template <class U>
    RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(TakeRecycledBlock(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { GiveRecycledBlock(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const RecyclingAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace engine
