#pragma once
// Yielders: shared waits for routines. A scaled-time wait holds nothing but its duration, so one
// per duration is kept and shared by every routine that waits that long; a real-time wait is
// handed out fresh each time.

#include <unordered_map>

#include "engine/core/Routine.h"

namespace NorvoKit {

class Yielders {
public:
    // The shared scaled-time wait for that duration (seconds); the same object for equal durations.
    static const engine::WaitForSeconds& GetWaitForSeconds(float seconds);
    // A new real-time wait (seconds).
    static engine::WaitForSecondsRealtime GetWaitForSecondsRealtime(float seconds) {
        return engine::WaitForSecondsRealtime(seconds);
    }
    // The wait for the end of the current frame.
    static const engine::EndOfFrame& EndOfFrame() { return endOfFrame; }
    // The wait for the next physics step.
    static const engine::NextPhysicsStep& NextPhysicsStep() { return nextPhysicsStep; }

    static std::unordered_map<float, engine::WaitForSeconds>& timeInterval();

private:
    static const engine::EndOfFrame endOfFrame;
    static const engine::NextPhysicsStep nextPhysicsStep;
};

}  // namespace NorvoKit
