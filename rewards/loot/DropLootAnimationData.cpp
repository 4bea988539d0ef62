/*
 * Binds the throw tunables to their registry names and descriptions, with no logic of its own.
 */
#include "rewards/loot/DropLootAnimationData.h"

#include "engine/data/Registry.h"

ENGINE_REGISTER(DropLootAnimationData) {
    using D = DropLootAnimationData;
    // Default values come from the member initialisers in the class, such as 5 for throwForce; a
    // new tunable needs both a member there and a Field entry here.
    type.Name("DropLootAnimationData")
        .Base<engine::Asset>()
        .Field("preSpawnDelay", &D::preSpawnDelay, "seconds of game time between the death and the drop")
        .Field("throwForce", &D::throwForce, "height added to the arc's middle control point")
        .Field("throwRadius", &D::throwRadius, "radius of the disc where a unit's final point is drawn")
        .Field("spawnOffsetY", &D::spawnOffsetY, "height above the origin at which units appear")
        .Field("betweenSpawnsDelay", &D::betweenSpawnsDelay, "seconds between the units of one drop")
        .Field("bounceCurve", &D::bounceCurve, "vertical bounce over the bounce phase (0..1)")
        .Field("bouncePower", &D::bouncePower, "multiplier of the bounce curve");
}
