#pragma once
// FramePacer: holds the windowed frame loop to the target frame rate by sleeping until each
// frame's deadline, and measures the real time between frames (what audio and the unscaled
// clock advance by). A frame that runs late moves the deadline on instead of rushing the next
// frames to catch up. Headless runs do not pace; they step a fixed 1/60 s.

#include <chrono>

namespace engine {

class FramePacer {
public:
    // Frames per second; 0 or less means as fast as possible.
    explicit FramePacer(int targetFrameRate = 60);

    void SetTargetFrameRate(int framesPerSecond);
    int TargetFrameRate() const { return targetFrameRate_; }

    // Sleeps until the next frame is due and returns the real seconds since the previous call
    // (since construction for the first call).
    double WaitForNextFrame();

private:
    using Clock = std::chrono::steady_clock;
    int targetFrameRate_ = 60;
    Clock::time_point last_;
    Clock::time_point deadline_;
};

}  // namespace engine
