/*
 * Ages, expires and records the points of a fading trail, and registers its authored settings as a
 * data type.
 */
#include "engine/fx/TrailData.h"

#include <algorithm>

#include "engine/data/Registry.h"

namespace engine {

void TrailData::Update(float dt, Vector3 ownerPosition) {
    // A zero or negative step ages nothing, but a point may still be recorded below.
    if (dt > 0) {
        for (Point& p : points_) p.age += dt;
        auto expired = std::find_if(points_.begin(), points_.end(), [this](const Point& p) { return p.age < time; });
        points_.erase(points_.begin(), expired);  // oldest first: expired points form a prefix
    }
    if (!emitting) return;
    // With the default spacing of 0.1, an object moving 0.04 units per update adds a point on
    // every third one: 0.08 falls short, 0.12 does not.
    if (points_.empty() || (ownerPosition - points_.back().position).Magnitude() >= minVertexDistance)
        points_.push_back({ownerPosition, 0});
}

}  // namespace engine

ENGINE_REGISTER(engine::TrailData) {
    using T = engine::TrailData;
    type.Name("Engine.TrailData")
        .Field("time", &T::time, "seconds a point lives")
        .Field("minVertexDistance", &T::minVertexDistance, "units the owner moves before a new point is recorded")
        .Field("startWidth", &T::startWidth, "width at the head (newest point)")
        .Field("endWidth", &T::endWidth, "width at the tail")
        .Field("startColor", &T::startColor)
        .Field("endColor", &T::endColor)
        .Field("emitting", &T::emitting, "records from the start");
}
