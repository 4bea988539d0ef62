/*
 * Passes a category's data reset on to its cards and registers the category's fields.
 */
#include "rewards/awards/AwardsCategory.h"

#include "engine/data/Registry.h"

void AwardsCategory::OnDataReset() {
    // A handle that resolves to no card is passed over, so a gap does not stop the rest.
    for (const engine::Handle<Award>& award : awards)
        if (Award* a = award.Get()) a->ResetData();
}

ENGINE_REGISTER(AwardsCategory) {
    using C = AwardsCategory;
    type.Name("AwardsCategory")
        .Base<NorvoKit::ResettableAsset>()
        .Field("displayName", &C::displayName)
        .Field("id", &C::id, "the key the awards manager files the category under; unique")
        .Field("awards", &C::awards, "the cards, in offer order");
}
