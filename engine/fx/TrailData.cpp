#include "engine/data/FieldCodecs.h"
#include "engine/fx/TrailData.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/anim/JsonFields.h"
#include "engine/data/LoadContext.h"

namespace engine {

void TrailData::Update(float dt, Vector3 ownerPosition) {
    if (dt > 0) {
        for (Point& p : points_) p.age += dt;
        auto expired = std::find_if(points_.begin(), points_.end(), [this](const Point& p) { return p.age < time; });
        points_.erase(points_.begin(), expired);  // oldest first: expired points form a prefix
    }
    if (!emitting_) return;
    if (points_.empty() || (ownerPosition - points_.back().position).Magnitude() >= minVertexDistance)
        points_.push_back({ownerPosition, 0});
}

TrailData TrailData::FromJson(const nlohmann::json& j, const std::string& trace) {
    FieldReader r(j, trace);
    TrailData d;
    if (!r.IsObject()) {
        r.Warn("", "expected a trail object; using the defaults");
        return d;
    }
    r.WarnUnknownKeys({"time", "minVertexDistance", "startWidth", "endWidth", "startColor", "endColor", "emitting"});
    d.time = r.Float("time", d.time);
    d.minVertexDistance = r.Float("minVertexDistance", d.minVertexDistance);
    d.startWidth = r.Float("startWidth", d.startWidth);
    d.endWidth = r.Float("endWidth", d.endWidth);
    d.startColor = r.Colour("startColor", d.startColor);
    d.endColor = r.Colour("endColor", d.endColor);
    d.emitting_ = r.Bool("emitting", true);
    return d;
}

void FieldCodec<TrailData, void>::Read(const nlohmann::json& j, TrailData& v, LoadContext& ctx) {
    v = TrailData::FromJson(j, ctx.Where());
}

nlohmann::json FieldCodec<TrailData, void>::Write(const TrailData& v, SaveContext&) {
    auto colour = [](Color c) { return nlohmann::json::array({c.r, c.g, c.b, c.a}); };
    return {{"time", v.time},           {"minVertexDistance", v.minVertexDistance}, {"startWidth", v.startWidth},
            {"endWidth", v.endWidth},   {"startColor", colour(v.startColor)},       {"endColor", colour(v.endColor)},
            {"emitting", v.Emitting()}};
}

}  // namespace engine

ENGINE_FIELD_TYPE_FROM_CODEC(engine::TrailData, "trail")
