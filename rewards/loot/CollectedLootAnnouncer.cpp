/*
 * Turns the collected events of the watched loot kinds into a "+N" counter that hides itself.
 * Enabling subscribes UpdateText to each kind that resolves, and disabling removes those
 * subscriptions by their stored ids. In between, each event updates the count and text and
 * restarts the single timing routine, which hides the panel and then zeroes the count.
 */
#include "rewards/loot/CollectedLootAnnouncer.h"

#include "engine/data/Registry.h"
#include "kit/core/Yielders.h"

void CollectedLootAnnouncer::OnEnable() {
    for (const engine::Handle<LootData>& kind : itemLootData)
        if (LootData* k = kind.Get()) listeners_.emplace_back(kind, k->OnCollected.AddListener(this, &CollectedLootAnnouncer::UpdateText));
}

void CollectedLootAnnouncer::OnDisable() {
    for (auto& [kind, id] : listeners_)
        if (LootData* k = kind.Get()) k->OnCollected.RemoveListener(id);
    listeners_.clear();
}

void CollectedLootAnnouncer::UpdateText(LootData* kind) {
    if (!kind) return;
    if (!curLootData || curLootData.Get() != kind) {
        curLootData = kind;
        if (engine::UiImage* img = itemImg.Get())
            if (const ItemData* item = kind->GetItemData()) img->sprite = item->GetItemIcon();
        collectedAmount = 1;
    } else {
        // Also taken by the first unit after a reset: curLootData still names the kind and the
        // count is 0, so it becomes 1 and "+1" is shown.
        ++collectedAmount;
    }
    collectedCountStringBuilder.clear();
    collectedCountStringBuilder += '+';
    collectedCountStringBuilder += std::to_string(collectedAmount);
    if (engine::Text* t = collectedCountText.Get()) t->SetText(collectedCountStringBuilder);
    if (engine::UIElement* e = textUIE.Get(); e && !e->IsVisible()) e->Show();
    // Moves the deadline: with resetAfter 3, pickups at 0 s and 2 s hide the panel at 5 s. Left
    // running, the older routine would hide it at 3 s and zero a live count.
    if (resettingLootEnum.IsValid()) StopRoutine(resettingLootEnum);
    resettingLootEnum = StartRoutine(C_ResettingLoot());
}

engine::Routine CollectedLootAnnouncer::C_ResettingLoot() {
    co_await NorvoKit::Yielders::GetWaitForSeconds(resetAfter);
    engine::UIElement* e = textUIE.Get();
    if (e) e->Hide();
    // Counted on through the hide: only a counter fully gone starts again from 0.
    co_await NorvoKit::Yielders::GetWaitForSeconds(e ? e->TotalHideTime() : 0);
    collectedAmount = 0;
    if (engine::Text* t = collectedCountText.Get()) t->SetText("0");
}

ENGINE_REGISTER(CollectedLootAnnouncer) {
    using T = CollectedLootAnnouncer;
    type.Name("CollectedLootAnnouncer")
        .Base<engine::Component>()
        .Field("textUIE", &T::textUIE, "the counter's panel element")
        .Field("collectedCountText", &T::collectedCountText, "the \"+N\" text")
        .Field("itemImg", &T::itemImg, "the kind's icon")
        .Field("itemLootData", &T::itemLootData, "the watched loot kinds")
        .Field("resetAfter", &T::resetAfter, "seconds of game time without a pickup before the counter hides");
}
