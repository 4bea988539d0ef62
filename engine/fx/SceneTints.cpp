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

}  // namespace engine
