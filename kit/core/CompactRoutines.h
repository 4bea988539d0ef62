#pragma once
// CompactRoutines: the kit's one routine shape, behind the game's fades, flashes, lerps and
// delayed actions. After `startAfter` seconds it calls onStart, then execute(t) every frame with
// t rising from 0 for `duration` seconds, then execute(1) and onEnd in one frame. All times are
// scaled game seconds, so pauses and slow motion stretch it. It runs on a host component and
// ends silently when the host is disabled or destroyed.

#include <functional>
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace NorvoKit {

class CompactRoutines {
public:
    // The per-frame progress callback; t goes from 0 to 1.
    using Execution = std::function<void(float t)>;

    // The routine, not started (start it with a host's StartRoutine).
    static engine::Routine CompactRoutine(float startAfter, float duration, Execution execute,
                                          std::function<void()> onStart = {}, std::function<void()> onEnd = {});
    // Starts the routine on `host`; the handle stops it early through the host.
    static engine::RoutineHandle StartCompactRoutine(engine::Component* host, float startAfter, float duration,
                                                     Execution execute, std::function<void()> onStart = {},
                                                     std::function<void()> onEnd = {});

    // The same routine over callables kept in the routine's own frame (no function objects), for
    // code that starts one per unit every frame: with the engine's reused frames it allocates
    // nothing. A callable convertible to bool (a function object) counts as absent when false.
    template <class Execute, class OnStart, class OnEnd>
    static engine::Routine CompactRoutineOf(float startAfter, float duration, Execute execute, OnStart onStart, OnEnd onEnd);

    // Stands for an absent callback.
    struct Nothing {
        void operator()() const {}
        void operator()(float) const {}
    };

private:
    template <class F>
    static bool Present(const F& f) {
        if constexpr (std::is_same_v<F, Nothing>) return false;
        else if constexpr (std::is_constructible_v<bool, const F&>) return static_cast<bool>(f);
        else return true;
    }
    // The time of the current frame (kept out of this header's includes).
    static double Now();
    static const engine::WaitForSeconds& WaitFor(float seconds);
};

template <class Execute, class OnStart, class OnEnd>
engine::Routine CompactRoutines::CompactRoutineOf(float startAfter, float duration, Execute execute, OnStart onStart,
                                                  OnEnd onEnd) {
    if (startAfter > 0.001f) co_await WaitFor(startAfter);
    if (Present(onStart)) onStart();
    if (duration <= 0.001f) {
        if (Present(execute)) execute(1.0f);
        if (Present(onEnd)) onEnd();
        co_return;
    }
    if (!Present(execute)) {
        co_await WaitFor(duration);
        if (Present(onEnd)) onEnd();
        co_return;
    }
    const double start = Now();
    for (double now = start; now < start + duration; now = Now()) {
        execute(static_cast<float>((now - start) / duration));
        co_await engine::NextFrame{};
    }
    execute(1.0f);
    if (Present(onEnd)) onEnd();
}

}  // namespace NorvoKit
