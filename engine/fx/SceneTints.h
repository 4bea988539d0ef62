#pragma once
// Two colour holders the presenter applies over whole pictures: the scene's fog (the endless
// mode's look recolours it) and a sprite's tint. Headless they are only state.

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/math/Vector.h"

namespace engine {

// The scene's global fog; one per loaded scene, read by the presenter each frame.
struct SceneFog {
    bool enabled = false;
    Color color{0.5f, 0.5f, 0.5f, 1};
    float density = 0.01f;  // exponential fog density per unit

    // Reads {"enabled", "color", "density"}; problems are logged against `trace`.
    static SceneFog FromJson(const nlohmann::json& j, const std::string& trace);
};

// A sprite's colour multiplier and flips.
struct SpriteTint {
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;

    // Reads {"color", "flipX", "flipY"}; problems are logged against `trace`.
    static SpriteTint FromJson(const nlohmann::json& j, const std::string& trace);
};

}  // namespace engine
