#pragma once
// The interface's component kinds kept by the world (canvases, canvas groups, masks, layout
// groups, fitters, layout elements, graphics), so the walks that run several times a frame
// (layout, raycasts, drawing) pass over an object holding none of a kind with a bit test instead
// of a scan of its components. Every answer is what the scan would give.

#include "engine/core/World.h"

namespace engine {

// Starts the world's lists of those kinds (a walk over the scene the first time, nothing later).
void KeepUiKinds(World& world);

// False only when `object` certainly holds no T (see World::MightHold).
template <class T>
bool MayHold(const GameObject* object) {
    const World* w = World::Current();
    return !w || w->MightHold<T>(object);
}

}  // namespace engine
