#pragma once
// BoosterBar: the HUD bar of the running booster: the booster's icon beside a fill that drains
// over the booster's duration. One bar serves every booster kind, so the latest pick-up owns it.

#include "engine/ui/UiImage.h"
#include "level/boosters/TimerBar.h"

class BoosterLootData;

class BoosterBar : public TimerBar {
public:
    engine::Handle<engine::UiImage> icon;

    // Shows `data`'s item icon and drains over its duration.
    void Show(const BoosterLootData& data, bool hideAfterTimerEnd);
};
