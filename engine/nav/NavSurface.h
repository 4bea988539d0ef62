#pragma once
// The level geometry the navigation mesh is built from, marked in scene data. When a scene loads,
// the run's navigation service gathers every NavSurface and NavObstacle and builds the level's
// mesh from them (see NavService).

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace engine {

// A walkable surface: the top face of a box of `size` around `center` (object-local units,
// turned and scaled with the object), tagged with an area type: 0 the outer ring ("Walkable"),
// 3 the inner arena. Where surfaces overlap the higher area type wins.
class NavSurface : public Component {
public:
    int area = 0;
    Vector3 center{};
    Vector3 size{10, 0, 10};
    void Awake() override;
};

// A box nobody walks through (a wall, a pillar, a crate): it carves the surfaces it stands on.
class NavObstacle : public Component {
public:
    Vector3 center{};
    Vector3 size{1, 1, 1};
    void Awake() override;
};

}  // namespace engine
