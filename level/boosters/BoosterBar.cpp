#include "level/boosters/BoosterBar.h"

#include "combat/hero/ItemData.h"
#include "engine/data/Registry.h"
#include "level/boosters/BoosterLootData.h"

void BoosterBar::Show(const BoosterLootData& data, bool hideAfterTimerEnd) {
    if (engine::UiImage* i = icon.Get())
        if (ItemData* item = data.GetItemData()) i->sprite = item->GetItemIcon();
    StartCountdown(data.Duration(), hideAfterTimerEnd);
}

ENGINE_REGISTER(BoosterBar) {
    type.Name("BoosterBar")
        .Base<TimerBar>()
        .Field("icon", &BoosterBar::icon, "the booster's item icon");
}
