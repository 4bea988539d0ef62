#pragma once
// WorldTextData: text shown in the world at its object's place (floating labels, debug tags),
// kept as state for the presenter: the text, its colour and its size in world units.

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/math/Vector.h"

namespace engine {

struct WorldTextData {
    std::string text;
    Color color = Color::White();
    float fontSize = 1;  // world units of a line's height
    bool enabled = true;

    // Reads {"text", "color", "fontSize", "enabled"}; problems are logged against `trace`.
    static WorldTextData FromJson(const nlohmann::json& j, const std::string& trace);
};

}  // namespace engine
