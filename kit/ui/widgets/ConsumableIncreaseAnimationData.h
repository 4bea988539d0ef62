#pragma once
// The settings of a currency's reward animation (older kit): how many small icons a gain shows,
// how they pop in, wait, fly to the bar or shrink in place, with their easings, the bar's flash
// colour and pulse, and the sounds of single icons and of the burst. The reward fly-to-bar
// service and the older kit's consumables read them.

#include <optional>

#include "engine/math/Vector.h"
#include "kit/audio/SFXClip.h"
#include "kit/tween/MotionEquations.h"

namespace QCasualGameKit {

// When the icons of a burst start to leave: each once it has shown, or all after the whole
// burst has shown, one after another.
enum class HideStartBehaviour { AfterSelfShow = 0, AfterAllShow = 1 };
// Declared beside it; nothing reads it.
enum class HidingPosition { InPlace = 0, Bar = 1 };

struct ConsumableIncreaseAnimationData {
    int VisualsPer100Units = 10;
    int MinimumVisualUnits = 1;
    int MaximumVisualUnits = 0;  // 0 or less: no bound
    float ShowingAnimationStartDelay = 0;
    std::optional<engine::Vector2> ShowingUnitsCustomPosition;  // overwritten by every Play
    engine::Vector3 ShowingUnitsScale{1, 1, 1};
    float ShowingSignleUnitDuration = 0.75f;
    float ShowingUnitsInterval = 0.07f;
    float ShowingUnitsRadiusPercentage = 0.2f;
    NorvoKit::EasingType ShowEasingType{
        NorvoKit::MotionType::EaseOutElastic,
        NorvoKit::EasingEquationsParameters(NorvoKit::EasingEquationsParameters::EaseInOutElasticParameters(0.4f))};
    HideStartBehaviour UnitsHideStartBehaviour = HideStartBehaviour::AfterSelfShow;
    float HidingUnitsDelay = 0;
    float HidingUnitsInterval = 0.07f;
    bool MoveToBar = true;
    engine::Vector3 ReachBarUnitsScale{1, 1, 1};
    float HidingUnitsMovementDuration = 0.5f;
    float HidingSignleUnitDuration = 0;
    NorvoKit::EasingType MoveEasingType{
        NorvoKit::MotionType::EaseInBack,
        NorvoKit::EasingEquationsParameters(NorvoKit::EasingEquationsParameters::EaseInOutBackParameters(0.9f))};
    NorvoKit::EasingType HideEasingType{NorvoKit::MotionType::EaseOut, NorvoKit::EasingEquationsParameters()};
    engine::Color BarInreasingColor{0.992f, 0.843f, 0.023f, 1};
    engine::Vector3 BarUnitIconIncreaseScale{1.2f, 1.2f, 1.2f};
    NorvoKit::SFXClip SingleUnitShowAC{{}, {0.5f, 0.6f}, {0.8f, 1.2f}};
    NorvoKit::SFXClip SingleUnitMoveAC{{}, {0.5f, 0.6f}, {0.8f, 1.2f}};
    NorvoKit::SFXClip SingleUnitHideAC{{}, {0.5f, 0.6f}, {0.8f, 1.2f}};
    int SingleUnitSoundSkips = 1;
    NorvoKit::SFXClip GroupShowAC{{}, {0.8f, 1.0f}, {0.8f, 1.2f}};
    NorvoKit::SFXClip GroupMoveAC{{}, {0.8f, 1.0f}, {0.8f, 1.2f}};
    NorvoKit::SFXClip GroupHideAC{{}, {0.8f, 1.0f}, {0.8f, 1.2f}};
};

}  // namespace QCasualGameKit
