#include "engine/data/FieldCodecs.h"
#include "engine/fx/LineRendererData.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/anim/JsonFields.h"
#include "engine/data/LoadContext.h"
#include "engine/core/Log.h"

namespace engine {

void LineRendererData::SetPositionCount(int count) { points_.resize(static_cast<size_t>(std::max(count, 0))); }

void LineRendererData::SetPosition(int index, Vector3 position) {
    if (index < 0 || index >= PositionCount()) {
        Log::Warning("Line renderer: point " + std::to_string(index) + " is out of range (count " +
                     std::to_string(PositionCount()) + ")");
        return;
    }
    points_[static_cast<size_t>(index)] = position;
}

Vector3 LineRendererData::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount()) return {};
    return points_[static_cast<size_t>(index)];
}

float LineRendererData::WidthAt(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    return startWidth + (endWidth - startWidth) * t;
}

Color LineRendererData::ColorAt(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    return startColor + (endColor - startColor) * t;
}

LineRendererData LineRendererData::FromJson(const nlohmann::json& j, const std::string& trace) {
    FieldReader r(j, trace);
    LineRendererData d;
    if (!r.IsObject()) {
        r.Warn("", "expected a line renderer object; using the defaults");
        return d;
    }
    r.WarnUnknownKeys({"enabled", "useWorldSpace", "startWidth", "endWidth", "startColor", "endColor", "points"});
    d.enabled = r.Bool("enabled", d.enabled);
    d.useWorldSpace = r.Bool("useWorldSpace", d.useWorldSpace);
    d.startWidth = r.Float("startWidth", d.startWidth);
    d.endWidth = r.Float("endWidth", d.endWidth);
    d.startColor = r.Colour("startColor", d.startColor);
    d.endColor = r.Colour("endColor", d.endColor);
    FieldReader points = r.Child("points");
    for (size_t i = 0; i < points.Size(); ++i) {
        Vector3 p;
        if (FieldReader::ReadVec3(points.Element(i).Node(), p)) d.points_.push_back(p);
        else points.Element(i).Warn("", "expected [x, y, z]; point skipped");
    }
    return d;
}

void FieldCodec<LineRendererData, void>::Read(const nlohmann::json& j, LineRendererData& v, LoadContext& ctx) {
    v = LineRendererData::FromJson(j, ctx.Where());
}

nlohmann::json FieldCodec<LineRendererData, void>::Write(const LineRendererData& v, SaveContext&) {
    auto colour = [](Color c) { return nlohmann::json::array({c.r, c.g, c.b, c.a}); };
    nlohmann::json points = nlohmann::json::array();
    for (Vector3 p : v.Positions()) points.push_back({p.x, p.y, p.z});
    return {{"enabled", v.enabled},       {"useWorldSpace", v.useWorldSpace}, {"startWidth", v.startWidth},
            {"endWidth", v.endWidth},     {"startColor", colour(v.startColor)}, {"endColor", colour(v.endColor)},
            {"points", points}};
}

}  // namespace engine

ENGINE_FIELD_TYPE_FROM_CODEC(engine::LineRendererData, "line {enabled, useWorldSpace, startWidth, endWidth, startColor, endColor, points}")
