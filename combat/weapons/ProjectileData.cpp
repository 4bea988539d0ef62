/*
 * Registers the projectile card with the engine's registry, so that its settings and its two
 * events can be reached by name; there is no other logic here, and the descriptions are text for
 * designers.
 */
#include "combat/weapons/ProjectileData.h"

#include "engine/data/Registry.h"

ENGINE_REGISTER(ProjectileData) {
    using T = ProjectileData;
    type.Name("ProjectileData")
        .Base<engine::Asset>()
        .Field("poolID", &T::poolID, "the pool id the kind's units come from")
        .Field("itemData", &T::itemData, "how the kind shows in lists")
        .Field("launchSFX", &T::launchSFX, "played when a unit is launched")
        .Field("explodeSFX", &T::explodeSFX, "played when a unit explodes")
        .Field("explodeVFXID", &T::explodeVFXID, "pool id of the impact effect")
        .Event("OnLaunched", &T::OnLaunched)
        .Event("OnExploded", &T::OnExploded);
}
