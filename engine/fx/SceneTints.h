#pragma once
// The scene's fog colour, which the endless mode's look recolours. Headless it is only state.
// (World texts are the WorldText component of engine/render.)

#include "engine/math/Vector.h"

namespace engine {

// The scene's global fog; one per loaded scene, read by the presenter each frame. Registered as
// "Engine.SceneFog" ({"enabled", "color", "density"}).
struct SceneFog {
    bool enabled = false;
    Color color{0.5f, 0.5f, 0.5f, 1};
    float density = 0.01f;  // exponential fog density per unit
};

}  // namespace engine
