/*
 * Holds the cards a level start may offer, with their target heroes, and passes a data reset on to
 * them.
 */
#include "level/perks/PerksContainer.h"

#include "engine/data/Registry.h"

void PerksContainer::OnDataReset() {
    // The hero is not tested here, so cards of heroes other than the selected one are reset too;
    // entries without a card are skipped.
    for (const PerkData& perk : perks)
        if (Award* award = perk.GetAward()) award->ResetData();
}

ENGINE_REGISTER(PerksContainer::PerkData) {
    using P = PerksContainer::PerkData;
    type.Name("PerksContainer.PerkData")
        .Field("award", &P::award, "the card offered")
        .Field("targetCharacterIndex", &P::targetCharacterIndex,
               "Set -1 to target all playable characters; otherwise the hero index the perk belongs to");
}

ENGINE_REGISTER(PerksContainer) {
    type.Name("PerksContainer")
        .Base<NorvoKit::ResettableAsset>()
        .Field("perks", &PerksContainer::perks, "the perks a level start may offer");
}
