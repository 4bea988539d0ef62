/*
 * Registers the blackboard key and its enums with the data registry, so authored behaviours can
 * say which board to use and which entry on it.
 */
#include "combat/ai/Blackboard.h"

#include "combat/ai/UpdateMethod.h"
#include "engine/data/Registry.h"

ENGINE_REGISTER(NorvoKit::AI::Plate) {
    using P = NorvoKit::AI::Plate;
    engine::Registry::DefineEnum<NorvoKit::AI::UpdateMethod>(
        "NorvoKit.AI.UpdateMethod", {{"PerFrame", 0}, {"PerPhysicsStep", 1}, {"Both", 2}, {"None", 3}});
    // These numbers repeat the enum's values and must change together with them.
    engine::Registry::DefineEnum<NorvoKit::AI::PlateType>("NorvoKit.AI.PlateType", {{"Global", 0}, {"Local", 1}});
    type.Name("NorvoKit.AI.Plate")
        .Field("plateType", &P::plateType, "Global: the controller's blackboard; Local: the state's")
        .Field("id", &P::id, "the entry's id");
}
