#pragma once
// ProjectileData: a designer's description of a projectile kind: the pool its units come from,
// how it shows in lists (its item data), its launch and impact sounds and the pooled impact
// effect's id, with events raised by whoever launches or explodes one of its units. The
// projectiles themselves carry their own numbers; this asset is the kind's card.

#include <string>

#include "combat/hero/ItemData.h"
#include "engine/core/Event.h"
#include "engine/data/Asset.h"
#include "kit/audio/SFXClip.h"

class ProjectileData : public engine::Asset {
public:
    std::string poolID;
    engine::Handle<ItemData> itemData;
    NorvoKit::SFXClip launchSFX;
    NorvoKit::SFXClip explodeSFX;
    std::string explodeVFXID;
    engine::Event<ProjectileData*> OnLaunched;
    engine::Event<ProjectileData*> OnExploded;

    const std::string& PoolID() const { return poolID; }
    ItemData* GetItemData() const { return itemData.Get(); }
    const NorvoKit::SFXClip& LaunchSfx() const { return launchSFX; }
    const NorvoKit::SFXClip& ExplodeSfx() const { return explodeSFX; }
    const std::string& ExplodeVFXID() const { return explodeVFXID; }
};
