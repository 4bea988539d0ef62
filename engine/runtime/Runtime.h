#pragma once
// Runtime: one running game. Owns the clock, the world of scene objects and the routine
// scheduler, and runs the frame loop:
//   input hooks; physics steps for the elapsed scaled time (FixedUpdate, step hooks, routines
//   waiting for a step); Update; routines; delayed calls; LateUpdate; end-of-frame routines;
//   deferred destruction; pending scene loads; end-of-frame hooks (the preferences commit).
// Headless runs advance a fixed 1/60 s each frame, so a seed and a script of inputs give the
// same run every time.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"

namespace engine {

struct RuntimeOptions {
    bool headless = true;
    std::string dataDir;   // holds build.json, scenes/ and resources/
    std::string saveDir;   // empty: no files are written
    uint64_t seed = 0;
    double headlessFrameDelta = 1.0 / 60.0;
};

enum class FramePhase { Input, PhysicsStep, AfterUpdate, EndOfFrame };

class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime* Current();

    const RuntimeOptions& Options() const { return options_; }
    World& GetWorld() { return *world_; }
    Clock& GetClock() { return clock_; }
    RoutineScheduler& Routines() { return *routines_; }

    // Runs the launch stages and loads build index 0 (when the build has scenes).
    void Launch();
    // One frame that took `realDelta` seconds of real time.
    void Frame(double realDelta);
    // Headless: `count` frames of the fixed delta.
    void RunFrames(int count);

    // Work modules do at a fixed point of every frame (physics stepping, input polling, commits).
    void AddFrameHook(FramePhase phase, std::function<void()> hook);

    int64_t FramesRun() const { return framesRun_; }

private:
    RuntimeOptions options_;
    Clock clock_;
    std::unique_ptr<World> world_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::vector<std::function<void()>> hooks_[4];
    double fixedAccumulator_ = 0;
    int64_t framesRun_ = 0;
};

}  // namespace engine
