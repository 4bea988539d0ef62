#include "engine/nav/NavSurface.h"

#include "engine/data/Registry.h"
#include "engine/nav/NavService.h"

namespace engine {

// Both make sure the run's navigation service exists before the scene-loaded event, so the
// level's mesh is built from them.
void NavSurface::Awake() { NavService::Get(); }
void NavObstacle::Awake() { NavService::Get(); }

}  // namespace engine

ENGINE_REGISTER(engine::NavSurface) {
    type.Name("Engine.NavSurface")
        .Base<engine::Component>()
        .Field("area", &engine::NavSurface::area, "area type: 0 outer (Walkable), 3 inner")
        .Field("center", &engine::NavSurface::center, "centre of the box, local units")
        .Field("size", &engine::NavSurface::size, "box size; its top face is walkable");
}
ENGINE_REGISTER(engine::NavObstacle) {
    type.Name("Engine.NavObstacle")
        .Base<engine::Component>()
        .Field("center", &engine::NavObstacle::center, "centre of the box, local units")
        .Field("size", &engine::NavObstacle::size, "box size, local units");
}
