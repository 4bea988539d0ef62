/*
 * Paces a loop against a running deadline that moves on by one period per call, and reports the
 * time since the previous call, sleep included.
 */
#include "engine/present/FramePacer.h"

#include <thread>

namespace engine {

FramePacer::FramePacer(int targetFrameRate) : last_(Clock::now()), deadline_(last_) {
    SetTargetFrameRate(targetFrameRate);
}

void FramePacer::SetTargetFrameRate(int framesPerSecond) {
    targetFrameRate_ = framesPerSecond;
    // Restarts the schedule, so time spent under the old rate does not count as lateness.
    deadline_ = Clock::now();
}

double FramePacer::WaitForNextFrame() {
    if (targetFrameRate_ > 0) {
        auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / targetFrameRate_));
        // Adding to the old deadline, not to the current time, keeps small sleep errors from
        // piling up.
        deadline_ += period;
        auto now = Clock::now();
        if (deadline_ > now) {
            std::this_thread::sleep_until(deadline_);
        } else if (now - deadline_ > period) {
            deadline_ = now;  // more than a frame late: start counting again from now
        }
    }
    auto now = Clock::now();
    double delta = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return delta;
}

}  // namespace engine
