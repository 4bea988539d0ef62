#pragma once
// CompactRoutines: the kit's one routine shape, behind the game's fades, flashes, lerps and
// delayed actions. After `startAfter` seconds it calls onStart, then execute(t) every frame with
// t rising from 0 for `duration` seconds, then execute(1) and onEnd in one frame. All times are
// scaled game seconds, so pauses and slow motion stretch it. It runs on a host component and
// ends silently when the host is disabled or destroyed.

#include <functional>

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
};

}  // namespace NorvoKit
