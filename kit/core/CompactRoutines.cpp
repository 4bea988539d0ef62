#include "kit/core/CompactRoutines.h"

#include "engine/time/Time.h"
#include "kit/core/Yielders.h"

namespace NorvoKit {

engine::Routine CompactRoutines::CompactRoutine(float startAfter, float duration, Execution execute,
                                                std::function<void()> onStart, std::function<void()> onEnd) {
    if (startAfter > 0.001f) co_await Yielders::GetWaitForSeconds(startAfter);
    if (onStart) onStart();
    if (duration <= 0.001f) {
        if (execute) execute(1.0f);
        if (onEnd) onEnd();
        co_return;
    }
    if (!execute) {
        co_await Yielders::GetWaitForSeconds(duration);
        if (onEnd) onEnd();
        co_return;
    }
    const double start = engine::Time::TimeAsDouble();
    for (double now = start; now < start + duration; now = engine::Time::TimeAsDouble()) {
        execute(static_cast<float>((now - start) / duration));
        co_await engine::NextFrame{};
    }
    execute(1.0f);
    if (onEnd) onEnd();
}

engine::RoutineHandle CompactRoutines::StartCompactRoutine(engine::Component* host, float startAfter, float duration,
                                                           Execution execute, std::function<void()> onStart,
                                                           std::function<void()> onEnd) {
    return host->StartRoutine(
        CompactRoutine(startAfter, duration, std::move(execute), std::move(onStart), std::move(onEnd)));
}

}  // namespace NorvoKit
