#include "rewards/endscreen/CollectedItemsPartition.h"

#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/ui/LayoutGroup.h"
#include "rewards/drops/LevelLootHandler.h"
#include "rewards/endscreen/PartitionParts.h"

LevelLootHandler* CollectedItemsPartition::Handler() {
    engine::World* world = engine::World::Current();
    return world ? world->FindObjectOfType<LevelLootHandler>() : nullptr;
}

void CollectedItemsPartition::Initialize() {
    endscreen::Hide(myUIE.Get(), true);
    collectedItemsAvailable = false;
    if (LevelLootHandler* loot = Handler())
        for (const auto& record : loot->GetCollectedLoot())
            if (record.cachedRoundLootAmount > 0) collectedItemsAvailable = true;
}

void CollectedItemsPartition::OnPlayStarted() {
    AnimatedUIPartition::OnPlayStarted();
    if (!collectedItemsAvailable) return;
    for (const auto& slot : itemSlots)
        if (ItemSlot* s = slot.Get()) s->GetGameObject()->SetActive(false);
    size_t next = 0;
    if (LevelLootHandler* loot = Handler())
        for (const auto& record : loot->GetCollectedLoot()) {
            if (record.cachedRoundLootAmount <= 0) continue;
            if (next >= itemSlots.size()) break;  // more records than slots: the rest stay unshown
            ItemSlot* slot = itemSlots[next++].Get();
            if (!slot) continue;
            slot->InitializeSlot(record.lootItemData.Get(), record.cachedRoundLootAmount);
            slot->GetGameObject()->SetActive(true);
        }
    if (engine::RectTransform* layout = collectedItemsLayoutElement.Get())
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(layout);
}

engine::Routine CollectedItemsPartition::Playing() {
    if (collectedItemsAvailable) {
        isPlaying = true;
        endscreen::Show(myUIE.Get());
        co_await engine::WaitForSeconds(0.75f * endscreen::ShowTime(myUIE.Get()));
        isPlaying = false;
    }
    Complete();
}

void CollectedItemsPartition::FastForward() {
    if (!endscreen::Visible(myUIE.Get())) endscreen::Show(myUIE.Get());
}

ENGINE_REGISTER(CollectedItemsPartition) {
    using T = CollectedItemsPartition;
    type.Name("CollectedItemsPartition")
        .Base<AnimatedUIPartition>()
        .Field("myUIE", &T::myUIE, "the items' element")
        .Field("collectedItemsLayoutElement", &T::collectedItemsLayoutElement, "the layout rebuilt after filling")
        .Field("itemSlots", &T::itemSlots, "the slots, filled in order");
}
