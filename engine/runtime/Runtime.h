#pragma once
// Runtime: one running game. Owns the clock, the world of scene objects and the routine
// scheduler, and runs the frame loop:
//   input hooks; physics steps for the elapsed scaled time (FixedUpdate, step hooks, routines
//   waiting for a step); Update; routines; delayed calls; LateUpdate; end-of-frame routines;
//   deferred destruction; pending scene loads; end-of-frame hooks (the preferences commit).
// Headless runs advance a fixed 1/60 s each frame, so a seed and a script of inputs give the
// same run every time.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"

namespace engine {

struct RuntimeOptions {
    bool headless = true;
    std::string dataDir;   // holds build.json, scenes/ and resources/
    std::string saveDir;   // empty: no files are written
    uint64_t seed = 0;
    double headlessFrameDelta = 1.0 / 60.0;
};

// Where a frame hook runs. BeforeCommit sees the frame's writes to the preferences store complete
// and not yet committed (what a crash right after it would keep or lose as one).
enum class FramePhase { Input, PhysicsStep, AfterUpdate, BeforeCommit, EndOfFrame, Count };

// A module's state for one run (the physics world, the level's navigation mesh). The runtime
// owns it and destroys it after the world of scene objects, so components may reach it until the
// run ends. Services usually install their frame hooks in their constructor.
class RuntimeService {
public:
    virtual ~RuntimeService() = default;
};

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
    // Pointer, touch and key state of this frame; input hooks feed it after it begins the frame.
    Input& GetInput() { return input_; }

    // Runs the launch stages and loads build index 0 (when the build has scenes), or the given
    // scene file (relative to the data folder) in its place. False when no first scene loaded.
    bool Launch(const std::string& firstSceneFile = {});
    // One frame that took `realDelta` seconds of real time.
    void Frame(double realDelta);
    // Headless: `count` frames of the fixed delta.
    void RunFrames(int count);

    // Work modules do at a fixed point of every frame (physics stepping, input polling, commits).
    // A hook added while hooks of that phase run takes part from the next frame on.
    void AddFrameHook(FramePhase phase, std::function<void()> hook);

    // The run's service of type T, or null when none has been made yet.
    template <class T>
    T* FindService() const {
        const void* key = ServiceKey<T>();
        for (auto& [type, service] : services_)
            if (type == key) return static_cast<T*>(service.get());
        return nullptr;
    }
    // The run's service of type T, made on first use with T(Runtime&).
    template <class T>
    T& GetService() {
        if (T* found = FindService<T>()) return *found;
        auto made = std::make_unique<T>(*this);
        T* raw = made.get();
        services_.emplace_back(ServiceKey<T>(), std::move(made));
        return *raw;
    }

    int64_t FramesRun() const { return framesRun_; }

private:
    RuntimeOptions options_;
    Clock clock_;
    std::unique_ptr<World> world_;
    std::unique_ptr<RoutineScheduler> routines_;
    Input input_;
    void RunHooks(FramePhase phase);

    // A deque: hooks added while the phase runs leave the running ones where they are.
    std::deque<std::function<void()>> hooks_[static_cast<int>(FramePhase::Count)];
    // Each service under its type's key: the address of a marker made once per type, compared as
    // a pointer (hot paths find the physics or navigation service many times a frame, and type
    // names compare by their text).
    template <class T>
    static const void* ServiceKey() {
        static const char marker = 0;
        return &marker;
    }
    std::vector<std::pair<const void*, std::unique_ptr<RuntimeService>>> services_;
    double fixedAccumulator_ = 0;
    int64_t framesRun_ = 0;
};

}  // namespace engine
