/*
 * Measures a route along its corners and resets it to the never-calculated state.
 */
#include "engine/nav/NavPath.h"

namespace engine {

float NavPath::Length() const {
    float length = 0;
    // Zero or one corner gives 0.
    for (size_t i = 1; i < corners.size(); ++i) length += Vector3::Distance(corners[i - 1], corners[i]);
    return length;
}

void NavPath::Clear() {
    corners.clear();
    polygons.clear();
    status = NavPathStatus::Invalid;
    meshVersion = -1;
}

}  // namespace engine
