/*
 * Registers the fog state as a data type, tying each member to a field name.
 */
#include "engine/fx/SceneTints.h"

#include "engine/data/Registry.h"

ENGINE_REGISTER(engine::SceneFog) {
    type.Name("Engine.SceneFog")
        .Field("enabled", &engine::SceneFog::enabled)
        .Field("color", &engine::SceneFog::color)
        .Field("density", &engine::SceneFog::density, "exponential fog density per unit");
}
