#pragma once
// CollectedItemsPartition: the currencies the run collected (the level loot handler's tally), one
// item slot each in list order; records beyond the slots are not shown. It shows only when the
// run collected something.

#include <vector>

#include "engine/ui/RectTransform.h"
#include "meta/items/ItemSlot.h"
#include "rewards/endscreen/AnimatedUIPartition.h"

class LevelLootHandler;

class CollectedItemsPartition : public AnimatedUIPartition {
public:
    engine::Handle<engine::UIElement> myUIE;
    engine::Handle<engine::RectTransform> collectedItemsLayoutElement;
    std::vector<engine::Handle<ItemSlot>> itemSlots;

    // Run-time.
    bool collectedItemsAvailable = false;

    void Initialize() override;
    bool AreConditionsMet() override { return collectedItemsAvailable; }
    bool CollectedItemsAvailable() const { return collectedItemsAvailable; }

protected:
    void OnPlayStarted() override;
    void FastForward() override;
    engine::Routine Playing() override;

private:
    static LevelLootHandler* Handler();
};
