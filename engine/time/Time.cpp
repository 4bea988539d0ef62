/*
 * Keeps the clock pointer that Time's static accessors read, and screens new time scales.
 */
#include "engine/time/Time.h"

#include <cmath>

#include "engine/core/Log.h"

namespace engine {
namespace {
Clock defaultClock;
}

Clock* Time::current_ = &defaultClock;

// Null brings back the default clock, so C() can dereference without a check.
void Time::Install(Clock* clock) { current_ = clock ? clock : &defaultClock; }

void Time::SetTimeScale(float scale) {
    // NaN < 0 is false, so only the finiteness test stops NaN.
    if (!std::isfinite(scale) || scale < 0) {
        Log::Warning("Time scale must be a finite number of 0 or more; the scale stays unchanged.");
        return;
    }
    C().timeScale = scale;
}

}  // namespace engine
