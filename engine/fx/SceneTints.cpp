#include "engine/fx/SceneTints.h"

#include <nlohmann/json.hpp>

#include "engine/anim/JsonFields.h"

namespace engine {

SceneFog SceneFog::FromJson(const nlohmann::json& j, const std::string& trace) {
    FieldReader r(j, trace);
    SceneFog f;
    if (!r.IsObject()) {
        r.Warn("", "expected a fog object; using the defaults");
        return f;
    }
    r.WarnUnknownKeys({"enabled", "color", "density"});
    f.enabled = r.Bool("enabled", f.enabled);
    f.color = r.Colour("color", f.color);
    f.density = r.Float("density", f.density);
    return f;
}

SpriteTint SpriteTint::FromJson(const nlohmann::json& j, const std::string& trace) {
    FieldReader r(j, trace);
    SpriteTint t;
    if (!r.IsObject()) {
        r.Warn("", "expected a sprite tint object; using white");
        return t;
    }
    r.WarnUnknownKeys({"color", "flipX", "flipY"});
    t.color = r.Colour("color", t.color);
    t.flipX = r.Bool("flipX", t.flipX);
    t.flipY = r.Bool("flipY", t.flipY);
    return t;
}

}  // namespace engine
