#pragma once
// SecondaryWeaponMeter: an optional cost meter over the secondary weapons' own work (their
// per-frame and per-step callbacks, countdown steps, searches and damage ticks), for the
// benchmarks. The game leaves it unset, and a scope then costs one test of a null pointer. When a
// meter is installed each scope adds its wall time and, through the installer's counter, the heap
// allocations made inside it.
//
// A damage call is timed apart (SecondaryWeaponMeterDamage): what it sets off belongs to the
// target, not to the weapon (its hit feedback and damage number, a death with its loot drops and
// its release to the pool), so its time and allocations go to damageSeconds and damageAllocations
// and are taken out of the enclosing weapon scope.
//
// Each scope is timed twice: by the wall clock, and by the processor time the game's thread spent
// in it, which leaves out the time other processes on a shared machine took the core. The
// processor clock (a system call, about a microsecond) is read outside the wall interval, so the
// wall figure carries only the steady clock's own cost.
//
// The physics world's catch-up with what the crowd moved (every query first brings the world up to
// date when any transform moved) is the crowd's cost: an outermost scope brings the world up to
// date before it starts timing. That changes nothing the game sees (the query would do the same).

#include <array>
#include <chrono>
#include <ctime>
#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
// The function that opens a scope, with its class, for the meter's breakdown.
#define SECONDARY_WEAPON_METER_WHERE std::source_location::current().function_name()
#else
// A compiler whose library has no source locations (clang 14 on this library) names the
// function without its class.
#define SECONDARY_WEAPON_METER_WHERE __builtin_FUNCTION()
#endif

#include "engine/physics/PhysicsService.h"

struct SecondaryWeaponMeter {
    double seconds = 0;
    double cpuSeconds = 0;
    long scopes = 0;
    long damageCalls = 0;
    // Outermost damage wraps (counted as damage or not): each reads the clocks itself.
    long damageWraps = 0;
    long allocations = 0;
    double damageSeconds = 0;
    double damageCpuSeconds = 0;
    long damageAllocations = 0;
    // The installer's running count of heap allocations (null: allocations are not counted).
    long (*allocationCounter)() = nullptr;
    // The weapons' own work by the function that opened the outermost scope, when `breakdown` is
    // set: wall and processor seconds, scopes, allocations and the slowest scope (a fixed table, so keeping it
    // allocates nothing; functions past its size are not broken down).
    struct Part {
        const char* where = nullptr;
        double seconds = 0;
        double cpuSeconds = 0;
        long scopes = 0;
        long allocations = 0;
        double slowestCpuSeconds = 0;  // the costliest single scope, processor time
    };
    bool breakdown = false;
    std::array<Part, 48> parts{};
    int partCount = 0;

    static SecondaryWeaponMeter* installed;

    void Reset() {
        seconds = 0, cpuSeconds = 0, scopes = 0, damageCalls = 0, damageWraps = 0, allocations = 0;
        damageSeconds = 0, damageCpuSeconds = 0, damageAllocations = 0;
    }
    // The processor time of the calling thread (the game's), in seconds: other threads of the
    // process (the preferences store, the loaders) are left out.
    static double CpuNow() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
    // Adds one outermost scope's figures to its function's part.
    void AddPart(const char* where, double wall, double cpu, long allocs) {
        Part* part = nullptr;
        for (int i = 0; i < partCount && !part; ++i)
            if (parts[static_cast<size_t>(i)].where == where) part = &parts[static_cast<size_t>(i)];
        if (!part && partCount < static_cast<int>(parts.size())) {
            part = &parts[static_cast<size_t>(partCount++)];
            part->where = where;
        }
        if (!part) return;
        part->seconds += wall;
        part->cpuSeconds += cpu;
        part->scopes += 1;
        part->allocations += allocs;
        if (cpu > part->slowestCpuSeconds) part->slowestCpuSeconds = cpu;
    }
    long AllocationCount() const { return allocationCounter ? allocationCounter() : 0; }
    // Counts a damage call without timing it apart.
    static void CountDamage() {
        if (installed) ++installed->damageCalls;
    }
};

// Times the enclosing block into the installed meter; outer scopes only, so nested work (a tick
// that starts a routine) is counted once. Damage calls inside it are left out of its figures.
class SecondaryWeaponMeterScope {
public:
    // `where` names the function that opens the scope, for the meter's breakdown.
    explicit SecondaryWeaponMeterScope(const char* where = SECONDARY_WEAPON_METER_WHERE) {
        SecondaryWeaponMeter* m = SecondaryWeaponMeter::installed;
        if (!m) return;
        entered_ = true;
        if (depth_++ > 0) return;
        meter_ = m;
        where_ = where;
        if (engine::PhysicsService* physics = engine::PhysicsService::Get()) physics->Sync();
        allocationsAtStart_ = m->AllocationCount();
        damageSecondsAtStart_ = m->damageSeconds;
        damageCpuAtStart_ = m->damageCpuSeconds;
        damageAllocationsAtStart_ = m->damageAllocations;
        cpuStart_ = SecondaryWeaponMeter::CpuNow();
        start_ = std::chrono::steady_clock::now();
    }
    ~SecondaryWeaponMeterScope() {
        if (!entered_) return;
        --depth_;
        if (!meter_) return;
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        const double cpu = SecondaryWeaponMeter::CpuNow() - cpuStart_;
        const double ownWall = spent - (meter_->damageSeconds - damageSecondsAtStart_);
        const double ownCpu = cpu - (meter_->damageCpuSeconds - damageCpuAtStart_);
        const long ownAllocations = meter_->AllocationCount() - allocationsAtStart_ -
                                    (meter_->damageAllocations - damageAllocationsAtStart_);
        meter_->seconds += ownWall;
        meter_->cpuSeconds += ownCpu;
        meter_->scopes += 1;
        meter_->allocations += ownAllocations;
        if (meter_->breakdown) meter_->AddPart(where_, ownWall, ownCpu, ownAllocations);
    }
    SecondaryWeaponMeterScope(const SecondaryWeaponMeterScope&) = delete;
    SecondaryWeaponMeterScope& operator=(const SecondaryWeaponMeterScope&) = delete;
    // True inside a metered scope (for an allocation tracer).
    static bool Inside() { return depth_ > 0; }

private:
    SecondaryWeaponMeter* meter_ = nullptr;
    const char* where_ = nullptr;
    bool entered_ = false;
    std::chrono::steady_clock::time_point start_{};
    long allocationsAtStart_ = 0;
    double damageSecondsAtStart_ = 0;
    double cpuStart_ = 0;
    double damageCpuAtStart_ = 0;
    long damageAllocationsAtStart_ = 0;
    static inline int depth_ = 0;
};

// Wraps one damage call: counts it and times it (with all it sets off) apart from the weapon.
// With countsAsDamage false it wraps another call whose work is the target's own reaction (a
// freeze or a thaw stopping or restarting the enemy's behaviour), timed apart the same way but
// not counted as a damage call. Only the outermost of nested wraps is timed.
class SecondaryWeaponMeterDamage {
public:
    explicit SecondaryWeaponMeterDamage(bool countsAsDamage = true) {
        SecondaryWeaponMeter* m = SecondaryWeaponMeter::installed;
        if (!m) return;
        if (countsAsDamage) ++m->damageCalls;
        if (depth_++ > 0) {
            nested_ = true;
            return;
        }
        meter_ = m;
        ++m->damageWraps;
        allocationsAtStart_ = meter_->AllocationCount();
        cpuStart_ = SecondaryWeaponMeter::CpuNow();
        start_ = std::chrono::steady_clock::now();
    }
    ~SecondaryWeaponMeterDamage() {
        if (nested_) --depth_;
        if (!meter_) return;
        --depth_;
        meter_->damageSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        meter_->damageCpuSeconds += SecondaryWeaponMeter::CpuNow() - cpuStart_;
        meter_->damageAllocations += meter_->AllocationCount() - allocationsAtStart_;
    }
    SecondaryWeaponMeterDamage(const SecondaryWeaponMeterDamage&) = delete;
    SecondaryWeaponMeterDamage& operator=(const SecondaryWeaponMeterDamage&) = delete;
    // True inside a damage call (for an allocation tracer).
    static bool Inside() { return depth_ > 0; }

private:
    SecondaryWeaponMeter* meter_ = nullptr;
    bool nested_ = false;
    std::chrono::steady_clock::time_point start_{};
    double cpuStart_ = 0;
    long allocationsAtStart_ = 0;
    static inline int depth_ = 0;
};
