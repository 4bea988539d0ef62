/*
 * Supplies the std::function form of the header's routine template and starts it on a host
 * component. Callbacks are moved along into the coroutine's own frame, because the routine goes on
 * running after the starting call has returned.
 */
#include "kit/core/CompactRoutines.h"

#include "engine/time/Time.h"
#include "kit/core/Yielders.h"

namespace NorvoKit {

engine::Routine CompactRoutines::CompactRoutine(float startAfter, float duration, Execution execute,
                                                std::function<void()> onStart, std::function<void()> onEnd) {
    return CompactRoutineOf(startAfter, duration, std::move(execute), std::move(onStart), std::move(onEnd));
}

// Kept in double so that the subtraction of the start time stays fine-grained late in a long
// session.
double CompactRoutines::Now() { return engine::Time::TimeAsDouble(); }

const engine::WaitForSeconds& CompactRoutines::WaitFor(float seconds) { return Yielders::GetWaitForSeconds(seconds); }

engine::RoutineHandle CompactRoutines::StartCompactRoutine(engine::Component* host, float startAfter, float duration,
                                                           Execution execute, std::function<void()> onStart,
                                                           std::function<void()> onEnd) {
    // The host is dereferenced unchecked, so it must not be null.
    return host->StartRoutine(
        CompactRoutine(startAfter, duration, std::move(execute), std::move(onStart), std::move(onEnd)));
}

}  // namespace NorvoKit
