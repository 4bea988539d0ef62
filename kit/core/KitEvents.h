#pragma once
// The kit's designer-wireable event types, one per payload. Components across the game declare
// their events with these so that designers can wire listeners in data and ListenToEvent can find
// them by name.

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsTypes.h"

namespace NorvoKit {

using IntEvent = engine::Event<int>;
using FloatEvent = engine::Event<float>;
using StringEvent = engine::Event<std::string>;
using BoolEvent = engine::Event<bool>;
using IntFloatEvent = engine::Event<int, float>;
using SceneObjectEvent = engine::Event<engine::GameObject*>;
// The colliders found by a query and how many entries of the buffer are valid.
using ColliderArrayIntEvent = engine::Event<const std::vector<engine::ColliderId>&, int>;

}  // namespace NorvoKit
