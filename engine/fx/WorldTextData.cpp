/*
 * Turns a JSON object into world text state, passing defaults to the reader as fallbacks; anything
 * other than an object is warned about and yields the untouched defaults.
 */
#include "engine/fx/WorldTextData.h"

#include <nlohmann/json.hpp>

#include "engine/anim/JsonFields.h"

namespace engine {

WorldTextData WorldTextData::FromJson(const nlohmann::json& j, const std::string& trace) {
    FieldReader r(j, trace);
    WorldTextData d;
    if (!r.IsObject()) {
        r.Warn("", "expected a world text object; using the defaults");
        return d;
    }
    r.WarnUnknownKeys({"text", "color", "fontSize", "enabled"});
    d.text = r.String("text", "");
    d.color = r.Colour("color", d.color);
    d.fontSize = r.Float("fontSize", d.fontSize);
    d.enabled = r.Bool("enabled", d.enabled);
    return d;
}

}  // namespace engine
