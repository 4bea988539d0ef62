#pragma once
// SecondaryWeaponMeter: an optional cost meter over the secondary weapons' own work (their
// per-frame and per-step callbacks, countdown steps, searches and damage ticks), for the
// benchmarks. The game leaves it unset, and a scope then costs one test of a null pointer. When a
// meter is installed each scope adds its wall time and, through the installer's counter, the heap
// allocations made inside it; damage calls are counted where the weapons make them.

#include <chrono>

struct SecondaryWeaponMeter {
    double seconds = 0;
    long scopes = 0;
    long damageCalls = 0;
    long allocations = 0;
    // The installer's running count of heap allocations (null: allocations are not counted).
    long (*allocationCounter)() = nullptr;

    static SecondaryWeaponMeter* installed;

    void Reset() { seconds = 0, scopes = 0, damageCalls = 0, allocations = 0; }
    static void CountDamage() {
        if (installed) ++installed->damageCalls;
    }
};

// Times the enclosing block into the installed meter; outer scopes only, so nested work (a tick
// that starts a routine) is counted once.
class SecondaryWeaponMeterScope {
public:
    SecondaryWeaponMeterScope() {
        SecondaryWeaponMeter* m = SecondaryWeaponMeter::installed;
        if (!m) return;
        entered_ = true;
        if (depth_++ > 0) return;
        meter_ = m;
        allocationsAtStart_ = m->allocationCounter ? m->allocationCounter() : 0;
        start_ = std::chrono::steady_clock::now();
    }
    ~SecondaryWeaponMeterScope() {
        if (!entered_) return;
        --depth_;
        if (!meter_) return;
        meter_->seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        meter_->scopes += 1;
        if (meter_->allocationCounter) meter_->allocations += meter_->allocationCounter() - allocationsAtStart_;
    }
    SecondaryWeaponMeterScope(const SecondaryWeaponMeterScope&) = delete;
    SecondaryWeaponMeterScope& operator=(const SecondaryWeaponMeterScope&) = delete;

private:
    SecondaryWeaponMeter* meter_ = nullptr;
    bool entered_ = false;
    std::chrono::steady_clock::time_point start_{};
    long allocationsAtStart_ = 0;
    static inline int depth_ = 0;
};
