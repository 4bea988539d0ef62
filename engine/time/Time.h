#pragma once
// Clocks of the game. Scaled time stops at time scale 0; unscaled and real time go on.
// Physics steps are fixed at 0.02 s of scaled time. The runtime owns the one Clock and advances
// it each frame; Time reads it from anywhere.

#include <cstdint>

namespace engine {

struct Clock {
    double time = 0;               // scaled seconds since start
    double deltaTime = 0;          // scaled seconds of this frame (the fixed step inside a physics step)
    double unscaledTime = 0;       // unscaled seconds since start (frame based)
    double unscaledDeltaTime = 0;
    double realtimeSinceStartup = 0;
    double fixedTime = 0;          // scaled time of the last physics step
    double fixedDeltaTime = 0.02;
    double maximumDeltaTime = 1.0 / 3.0;  // cap on one frame's scaled delta
    double timeScale = 1;
    int64_t frameCount = 0;
    int targetFrameRate = -1;      // -1: as fast as the presenter goes
    bool inFixedStep = false;
    double frameDeltaTime = 0;     // the frame's scaled delta, kept while a physics step runs
};

class Time {
public:
    static float DeltaTime() { return static_cast<float>(C().deltaTime); }
    static float UnscaledDeltaTime() { return static_cast<float>(C().unscaledDeltaTime); }
    static float TimeSinceStart() { return static_cast<float>(C().time); }
    static double TimeAsDouble() { return C().time; }
    static float UnscaledTime() { return static_cast<float>(C().unscaledTime); }
    static float RealtimeSinceStartup() { return static_cast<float>(C().realtimeSinceStartup); }
    static double RealtimeAsDouble() { return C().realtimeSinceStartup; }
    static float FixedDeltaTime() { return static_cast<float>(C().fixedDeltaTime); }
    static float FixedTime() { return static_cast<float>(C().fixedTime); }
    static float TimeScale() { return static_cast<float>(C().timeScale); }
    // Sets the global time scale (0 pauses). The kit's arbiter is the only caller in game code.
    static void SetTimeScale(float scale);
    static int64_t FrameCount() { return C().frameCount; }
    static int TargetFrameRate() { return C().targetFrameRate; }
    static void SetTargetFrameRate(int fps) { C().targetFrameRate = fps; }
    static float MaximumDeltaTime() { return static_cast<float>(C().maximumDeltaTime); }
    static bool InFixedStep() { return C().inFixedStep; }

    // The clock Time reads; the runtime installs its own. A default clock exists before that.
    static Clock& C() { return *current_; }
    static void Install(Clock* clock);

private:
    static Clock* current_;
};

}  // namespace engine
