#include "engine/data/FieldCodecs.h"
#include "engine/fx/RendererColors.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <nlohmann/json.hpp>

#include "engine/anim/JsonFields.h"
#include "engine/data/LoadContext.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
const RendererColors::Material& NoMaterial() {
    static const RendererColors::Material none;
    return none;
}
void WarnIndex(int index, int count) {
    Log::Warning("Renderer colours: material " + std::to_string(index) + " is out of range (count " +
                 std::to_string(count) + ")");
}
}  // namespace

RendererColors::RendererColors(int materialCount) : materials_(static_cast<size_t>(std::max(materialCount, 0))) {}

const RendererColors::Material& RendererColors::GetMaterial(int index) const {
    if (index < 0 || index >= MaterialCount()) return NoMaterial();
    return materials_[static_cast<size_t>(index)];
}

void RendererColors::SetBaseColor(Color color, int index) {
    if (index < 0 || index >= MaterialCount()) return WarnIndex(index, MaterialCount());
    materials_[static_cast<size_t>(index)].baseColor = color;
}

Color RendererColors::BaseColor(int index) const { return GetMaterial(index).baseColor; }

namespace {
std::unordered_map<int, std::string>& PropertyNames() {
    static std::unordered_map<int, std::string> names;
    return names;
}
}  // namespace

int RendererColors::NameProperty(std::string_view name) {
    int id = PropertyToId(name);
    PropertyNames().try_emplace(id, name);
    return id;
}

const std::string* RendererColors::PropertyName(int propertyId) {
    auto it = PropertyNames().find(propertyId);
    return it == PropertyNames().end() ? nullptr : &it->second;
}

void RendererColors::SetColor(int propertyId, Color color, int index) {
    if (index == -1) {
        for (int i = 0; i < MaterialCount(); ++i) SetColor(propertyId, color, i);
        return;
    }
    if (index < 0 || index >= MaterialCount()) return WarnIndex(index, MaterialCount());
    auto& props = materials_[static_cast<size_t>(index)].properties;
    for (auto& [id, c] : props) {
        if (id == propertyId) {
            c = color;
            return;
        }
    }
    props.emplace_back(propertyId, color);
}

Color RendererColors::GetColor(int propertyId, int index, Color fallback) const {
    for (const auto& [id, c] : GetMaterial(index).properties)
        if (id == propertyId) return c;
    return fallback;
}

bool RendererColors::HasColor(int propertyId, int index) const {
    for (const auto& [id, c] : GetMaterial(index).properties)
        if (id == propertyId) return true;
    return false;
}

RendererColors RendererColors::FromJson(const nlohmann::json& j, const std::string& trace) {
    FieldReader r(j, trace);
    if (!r.IsObject()) {
        r.Warn("", "expected a renderer colours object; using one white material");
        return RendererColors(1);
    }
    r.WarnUnknownKeys({"materials"});
    FieldReader list = r.Child("materials");
    if (!list.IsArray()) return RendererColors(1);
    RendererColors rc(static_cast<int>(list.Size()));
    for (size_t i = 0; i < list.Size(); ++i) {
        FieldReader m = list.Element(i);
        m.WarnUnknownKeys({"baseColor", "colors"});
        rc.materials_[i].baseColor = m.Colour("baseColor", Color::White());
        FieldReader colors = m.Child("colors");
        if (!colors.IsObject()) continue;
        for (const auto& item : colors.Node().items()) {
            Color c;
            const std::string& key = item.key();
            // "#<id>" names a property by its id (a copy of colours set under an unseen name).
            int id = key.size() > 1 && key[0] == '#' ? static_cast<int>(std::strtol(key.c_str() + 1, nullptr, 10))
                                                     : NameProperty(key);
            if (FieldReader::ReadColour(item.value(), c)) rc.SetColor(id, c, static_cast<int>(i));
            else colors.Warn(item.key(), "expected a colour [r, g, b, a]; ignored");
        }
    }
    return rc;
}

void FieldCodec<RendererColors, void>::Read(const nlohmann::json& j, RendererColors& v, LoadContext& ctx) {
    v = RendererColors::FromJson(j.is_array() ? nlohmann::json{{"materials", j}} : j, ctx.Where());
}

nlohmann::json FieldCodec<RendererColors, void>::Write(const RendererColors& v, SaveContext&) {
    auto colour = [](Color c) { return nlohmann::json::array({c.r, c.g, c.b, c.a}); };
    nlohmann::json materials = nlohmann::json::array();
    for (int i = 0; i < v.MaterialCount(); ++i) {
        const RendererColors::Material& m = v.GetMaterial(i);
        nlohmann::json colors = nlohmann::json::object();
        for (auto& [id, c] : m.properties) {
            const std::string* name = RendererColors::PropertyName(id);
            std::string key = name ? *name : std::to_string(id);
            if (!name) key.insert(key.begin(), '#');
            colors[key] = colour(c);
        }
        materials.push_back({{"baseColor", colour(m.baseColor)}, {"colors", colors}});
    }
    return materials;
}

}  // namespace engine

ENGINE_FIELD_TYPE_FROM_CODEC(engine::RendererColors, "renderer colours {materials}")
