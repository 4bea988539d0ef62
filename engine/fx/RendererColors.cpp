/*
 * Stores and looks up the colours of each material slot, and converts the whole set to and from
 * JSON. Reads outside the slot range fall back quietly to a default material, while writes there
 * log a warning and change nothing. Properties are held by hashed id; names passing through
 * NameProperty go into a process-wide table, which Write consults to save readable keys. Read
 * fills a temporary and moves it into the target only at the end, so an early return leaves the
 * target as it was.
 */
#include "engine/data/FieldCodecs.h"
#include "engine/fx/RendererColors.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <nlohmann/json.hpp>

#include "engine/data/LoadContext.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// One shared constant default, so GetMaterial can return a reference even when the index has no
// slot.
const RendererColors::Material& NoMaterial() {
    static const RendererColors::Material none;
    return none;
}
void WarnIndex(int index, int count) {
    Log::Warning("Renderer colours: material " + std::to_string(index) + " is out of range (count " +
                 std::to_string(count) + ")");
}
}  // namespace

// A negative count is clamped to 0 before the cast; as size_t, -1 would become a huge size.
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
    // try_emplace keeps the first name stored for an id, so two names with the same hash are both
    // written back as the earlier one.
    PropertyNames().try_emplace(id, name);
    return id;
}

// Entries are never erased and unordered_map keeps its elements in place, so the returned pointer
// stays valid as more names arrive.
const std::string* RendererColors::PropertyName(int propertyId) {
    auto it = PropertyNames().find(propertyId);
    return it == PropertyNames().end() ? nullptr : &it->second;
}

void RendererColors::SetColor(int propertyId, Color color, int index) {
    if (index == -1) {
        // Each slot goes through the single-material path; with no materials the loop does nothing
        // and logs no warning.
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
    // The scan found no entry, so ids stay unique within a material and the lookups may stop at
    // the first match.
    props.emplace_back(propertyId, color);
}

void RendererColors::ReserveProperties(size_t count) {
    for (Material& m : materials_) m.properties.reserve(count);
}

Color RendererColors::GetColor(int propertyId, int index, Color fallback) const {
    // For a bad index GetMaterial gives the shared default, whose empty list leads straight to the
    // fallback.
    for (const auto& [id, c] : GetMaterial(index).properties)
        if (id == propertyId) return c;
    return fallback;
}

bool RendererColors::HasColor(int propertyId, int index) const {
    for (const auto& [id, c] : GetMaterial(index).properties)
        if (id == propertyId) return true;
    return false;
}

namespace {
// A material property's key: its name, or "#<id>" for a copy of colours set under a name this
// run has not seen.
int PropertyKeyToId(const std::string& key) {
    // Write's keys for unnamed ids come back here: "#-42" gives -42, negative ids being normal
    // because the hash is cast to int. A lone "#" counts as a name.
    if (key.size() > 1 && key[0] == '#') return static_cast<int>(std::strtol(key.c_str() + 1, nullptr, 10));
    return RendererColors::NameProperty(key);
}
}  // namespace

void FieldCodec<RendererColors, void>::Read(const nlohmann::json& j, RendererColors& v, LoadContext& ctx) {
    const nlohmann::json* list = &j;
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "materials") continue;
            LoadContext::Scope s(ctx, it.key());
            ctx.Warning("unknown field of renderer colours; it is ignored");
        }
        auto m = j.find("materials");
        if (m == j.end()) return;
        list = &*m;
    }
    // The optional keeps the scope open until the function ends, but only for the object form; a
    // bare array has no "materials" level to report.
    std::optional<LoadContext::Scope> inMaterials;
    if (j.is_object()) inMaterials.emplace(ctx, "materials");
    if (!list->is_array()) {
        ctx.Error("expected a materials array, found " + DescribeJsonType(*list));
        return;
    }
    RendererColors rc(static_cast<int>(list->size()));
    for (size_t i = 0; i < list->size(); ++i) {
        LoadContext::Scope at(ctx, LoadContext::IndexSegment(i));
        const nlohmann::json& m = (*list)[i];
        if (!m.is_object()) {
            ctx.Error("expected a material {baseColor, colors}, found " + DescribeJsonType(m));
            // The slot stays at its default white instead of being removed, so later materials
            // keep their indexes.
            continue;
        }
        RendererColors::Material& material = rc.materials_[i];
        for (auto it = m.begin(); it != m.end(); ++it) {
            LoadContext::Scope field(ctx, it.key());
            if (it.key() == "baseColor") {
                FieldCodec<Color>::Read(it.value(), material.baseColor, ctx);
            } else if (it.key() == "colors") {
                if (!it.value().is_object()) {
                    ctx.Error("expected an object of colours by property name, found " + DescribeJsonType(it.value()));
                    continue;
                }
                for (auto c = it.value().begin(); c != it.value().end(); ++c) {
                    LoadContext::Scope property(ctx, c.key());
                    Color colour = Color::Clear();
                    int before = ctx.Errors();
                    FieldCodec<Color>::Read(c.value(), colour, ctx);
                    // An unchanged error count means this colour parsed; a bad one adds no
                    // property, so GetColor still yields the caller's fallback.
                    if (ctx.Errors() == before) rc.SetColor(PropertyKeyToId(c.key()), colour, static_cast<int>(i));
                }
            } else {
                ctx.Warning("unknown field of a renderer material; it is ignored");
            }
        }
    }
    v = std::move(rc);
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
