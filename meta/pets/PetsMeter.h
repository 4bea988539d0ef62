#pragma once
// PetsMeter: an optional cost meter over the pets' own work in a level (their per-frame ticks,
// state changes, loot searches and animator feeds), for the benchmarks. The game leaves it unset,
// and a scope then costs one test of a null pointer. When a meter is installed each outer scope
// adds its wall time and, through the installer's counter, the heap allocations made inside it.

#include <chrono>

struct PetsMeter {
    double seconds = 0;
    long scopes = 0;
    long allocations = 0;
    // The installer's running count of heap allocations (null: allocations are not counted).
    long (*allocationCounter)() = nullptr;

    static inline PetsMeter* installed = nullptr;

    void Reset() { seconds = 0, scopes = 0, allocations = 0; }
};

// Times the enclosing block into the installed meter; outer scopes only, so nested work is counted once.
class PetsMeterScope {
public:
    PetsMeterScope() {
        PetsMeter* m = PetsMeter::installed;
        if (!m) return;
        entered_ = true;
        if (depth_++ > 0) return;
        meter_ = m;
        allocationsAtStart_ = m->allocationCounter ? m->allocationCounter() : 0;
        start_ = std::chrono::steady_clock::now();
    }
    ~PetsMeterScope() {
        if (!entered_) return;
        --depth_;
        if (!meter_) return;
        meter_->seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        meter_->scopes += 1;
        if (meter_->allocationCounter) meter_->allocations += meter_->allocationCounter() - allocationsAtStart_;
    }
    PetsMeterScope(const PetsMeterScope&) = delete;
    PetsMeterScope& operator=(const PetsMeterScope&) = delete;

private:
    PetsMeter* meter_ = nullptr;
    bool entered_ = false;
    std::chrono::steady_clock::time_point start_{};
    long allocationsAtStart_ = 0;
    static inline int depth_ = 0;
};
