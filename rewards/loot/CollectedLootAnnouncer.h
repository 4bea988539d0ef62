#pragma once
// CollectedLootAnnouncer: the HUD counter of the hero's pickup streak of one loot kind: the kind's
// icon and "+N", N the units of that kind taken since the counter last reset. A unit of another
// watched kind switches the icon and counts again from 1. After `resetAfter` seconds of game time
// without a pickup the counter hides, and once hidden it resets; a pickup while it hides shows it
// again and counts on.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/panels/UIElement.h"
#include "rewards/loot/LootData.h"

class CollectedLootAnnouncer : public engine::Component {
public:
    engine::Handle<engine::UIElement> textUIE;
    engine::Handle<engine::Text> collectedCountText;
    engine::Handle<engine::UiImage> itemImg;
    std::vector<engine::Handle<LootData>> itemLootData;
    float resetAfter = 3;

    // Run-time state.
    int collectedAmount = 0;
    engine::RoutineHandle resettingLootEnum;
    engine::Handle<LootData> curLootData;
    std::string collectedCountStringBuilder;

    void OnEnable() override;
    void OnDisable() override;

    // One pickup of `kind`.
    void UpdateText(LootData* kind);

private:
    engine::Routine C_ResettingLoot();
    std::vector<std::pair<engine::Handle<LootData>, engine::ListenerId>> listeners_;
};
