#pragma once
// RendererColors: the colours a renderer's materials show, as state for the presenter. Each
// material has a base colour and named colour properties ("_OverlayColor" for a hit flash,
// "_OverlayColor2" for the freeze tint). Property names are turned into ids once (PropertyToId)
// so per-frame writes do no string work. Materials are per renderer: writing one enemy's
// overlay does not touch another enemy sharing the same asset.

#include "engine/data/FieldType.h"
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/Vector.h"

namespace engine {

class LoadContext;
class SaveContext;
template <class T, class Enable> struct FieldCodec;

class RendererColors {
public:
    struct Material {
        Color baseColor = Color::White();
        std::vector<std::pair<int, Color>> properties;  // property id -> colour
    };

    // Stable id of a material property name (32-bit FNV-1a, the same in every run).
    static constexpr int PropertyToId(std::string_view name) {
        uint32_t h = 2166136261u;
        for (char c : name) {
            h ^= static_cast<uint8_t>(c);
            h *= 16777619u;
        }
        return static_cast<int>(h);
    }

    // PropertyToId that also remembers the name, so saved copies write it back by name.
    static int NameProperty(std::string_view name);
    // The name of a property id seen through NameProperty, or null.
    static const std::string* PropertyName(int propertyId);

    // A renderer with `materialCount` white materials and no properties.
    explicit RendererColors(int materialCount = 1);

    int MaterialCount() const { return static_cast<int>(materials_.size()); }
    const Material& GetMaterial(int index) const;

    // Base colour of material `index` (0 is the renderer's main material).
    void SetBaseColor(Color color, int index = 0);
    Color BaseColor(int index = 0) const;
    // Sets a colour property on one material, or on every material with index -1.
    void SetColor(int propertyId, Color color, int index = 0);
    void SetColor(std::string_view property, Color color, int index = 0) { SetColor(NameProperty(property), color, index); }
    // The property's colour, or `fallback` when the material has none.
    Color GetColor(int propertyId, int index = 0, Color fallback = Color::Clear()) const;
    Color GetColor(std::string_view property, int index = 0, Color fallback = Color::Clear()) const {
        return GetColor(PropertyToId(property), index, fallback);
    }
    bool HasColor(int propertyId, int index = 0) const;
    // Makes room for `count` colour properties on every material, so setting them the first time
    // allocates nothing (a copy of the renderer keeps only the room its properties take).
    void ReserveProperties(size_t count);

private:
    friend struct FieldCodec<RendererColors, void>;
    std::vector<Material> materials_;
};

// Renderer colours as a component field: the materials array
// ([{"baseColor": [r,g,b,a], "colors": {"_OverlayColor": [r,g,b,a]}}]) or {"materials": [...]};
// a bad value is reported with the file, the object and the field and keeps its default. Property names the run has seen are written back
// by name, others as "#<id>".
template <>
struct FieldCodec<RendererColors, void> {
    static void Read(const nlohmann::json& j, RendererColors& v, LoadContext& ctx);
    static nlohmann::json Write(const RendererColors& v, SaveContext& ctx);
};

}  // namespace engine

ENGINE_FIELD_TYPE(engine::RendererColors)
