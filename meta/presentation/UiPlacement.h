#pragma once
// Moving a UI rect so that its pivot lands on a world point (screen pixels for a screen
// canvas). A rect's place comes from its layout fields, so the move goes through its anchored
// position, in the parent's units; rotation is not taken into account (the home's bars and
// flying icons are never turned).

#include "engine/ui/RectTransform.h"

namespace presentation {

inline engine::Vector3 PivotWorld(engine::RectTransform* rt) {
    rt->SyncChain();
    return rt->Position();
}

inline void PlaceAtWorld(engine::RectTransform* rt, engine::Vector2 world) {
    const engine::Vector3 now = PivotWorld(rt);
    engine::Vector3 scale{1, 1, 1};
    if (engine::Transform* parent = rt->Parent()) scale = parent->LossyScale();
    const float sx = scale.x != 0 ? scale.x : 1, sy = scale.y != 0 ? scale.y : 1;
    rt->anchoredPosition.x += (world.x - now.x) / sx;
    rt->anchoredPosition.y += (world.y - now.y) / sy;
    rt->SyncPlacement();
}

}  // namespace presentation
