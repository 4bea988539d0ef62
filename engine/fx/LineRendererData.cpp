/*
 * Point access and interpolation for a ribbon's data, and its registration as a data type. Width
 * and colour are worked out from the two end values alone, so they do not depend on the points.
 */
#include "engine/fx/LineRendererData.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/data/Registry.h"

namespace engine {

// A negative count empties the list, where a plain cast to size_t would ask for a huge one.
void LineRendererData::SetPositionCount(int count) { points.resize(static_cast<size_t>(std::max(count, 0))); }

void LineRendererData::SetPosition(int index, Vector3 position) {
    if (index < 0 || index >= PositionCount()) {
        Log::Warning("Line renderer: point " + std::to_string(index) + " is out of range (count " +
                     std::to_string(PositionCount()) + ")");
        return;
    }
    points[static_cast<size_t>(index)] = position;
}

Vector3 LineRendererData::GetPosition(int index) const {
    if (index < 0 || index >= PositionCount()) return {};
    return points[static_cast<size_t>(index)];
}

// Linear between the ends, with t held to 0..1: widths 0.2 and 0.1 give 0.15 at t = 0.5, and t = 3
// gives 0.1.
float LineRendererData::WidthAt(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    return startWidth + (endWidth - startWidth) * t;
}

Color LineRendererData::ColorAt(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    return startColor + (endColor - startColor) * t;
}

}  // namespace engine

ENGINE_REGISTER(engine::LineRendererData) {
    using T = engine::LineRendererData;
    // The names are the keys used in data, so renaming one here breaks data that uses the old key.
    type.Name("Engine.LineRendererData")
        .Field("enabled", &T::enabled)
        .Field("useWorldSpace", &T::useWorldSpace, "points in world space, or in the owner's local space")
        .Field("startWidth", &T::startWidth, "units at the first point")
        .Field("endWidth", &T::endWidth, "units at the last point")
        .Field("startColor", &T::startColor)
        .Field("endColor", &T::endColor)
        .Field("points", &T::points, "first to last");
}
