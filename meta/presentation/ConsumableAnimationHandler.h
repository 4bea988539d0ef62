#pragma once
// ConsumableAnimationHandler: the reward fly-to-bar presentation. When currency is granted
// outside a level's loot (a claimed reward batch, a shop bundle, a quest or tournament prize, a
// tutorial gift), the caller adds the amount to the saved number first, as a rule hidden, and
// asks this service to show it: a burst of small currency icons pops up, each flies to the
// currency's bar and vanishes there, the bar's icon pulses and its text flashes while icons land,
// and the bar counts up from the value it showed to the new one. It never changes a saved number.
// Everything runs on real time, so it plays over a stopped game; a scene load cancels every
// flight. Bars register themselves as targets through ConsumableAnimationHandlerBarAssigner;
// a bar shown on demand is fetched from the currency bars while currency flies to it.
//
// Runs of one currency overlap freely: each Play takes a ticket, and only the newest run clears
// the currency's running flag when it ends.

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "kit/pools/DynamicPool.h"
#include "kit/ui/widgets/ConsumableIncreaseAnimationData.h"
#include "meta/presentation/ScriptableFloatUIBase.h"

class ConsumableAnimationHandler : public engine::Component {
public:
    struct ConsumableAnimationData {
        QCasualGameKit::ConsumableIncreaseAnimationData animationData;
        NorvoKit::DynamicPool<engine::RectTransform> iconsPool;
        engine::Handle<NorvoKit::ScriptableFloat> consumable;
        engine::Handle<ScriptableFloatUIText> consumableBar;
        engine::Handle<engine::Canvas> consumableBarCanvas;
        int originalBarSortingOrder = 0;
        std::vector<engine::Handle<engine::RectTransform>> heldVisualUnits;
        bool isUnitAnimationPlaying = false;
        bool isBarPulseAnimationPlaying = false;
        bool isBarCountAnimationPlaying = false;
        bool unitJustHitBar = false;
        engine::Color barTXTOriginalColor;
        engine::RoutineHandle playingEnum;
        std::map<uint64_t, engine::RoutineHandle> runningUnitRoutinesDic;  // by the icon's object id
        engine::RoutineHandle runningBarIncrementRoutine;
        engine::RoutineHandle lastBarIncrementRoutine;
        int animationsPlayed = 0;
        float cachedShowingUnitRadius = -1;
        float cachedShowingUnitRadiusPercentage = -1;
        float cachedShowingUnitRadiusDimension = -1;
    };

    std::vector<ConsumableAnimationData> consumableAnimationData;
    engine::Handle<engine::RectTransform> canvasRT;  // may be empty
    std::map<const NorvoKit::ScriptableFloat*, ConsumableAnimationData*> consumableAnimationDataDictionary;
    static engine::Handle<ConsumableAnimationHandler> Instance;

    // The burst's bar sorting order while it plays.
    static constexpr int kPlayingSortingOrder = 500;
    // The on-demand bars' controller id.
    static constexpr const char* kControllerId = "AnimationHandler";

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Shows `addedUnits` of `consumable` flying to its bar (the caller added them already).
    // `onAnimationFinished` runs once, after this call's icons are back in the pool, or at once
    // when the currency has no bar; a scene load cancels it.
    void Play(NorvoKit::ScriptableFloat* consumable, float addedUnits, std::optional<engine::Vector2> spawnPos = std::nullopt,
              std::function<void()> onAnimationFinished = {});
    // Makes `bar` the currency's target; a currency without an entry is ignored.
    void SetConsumableBar(ScriptableFloatUIText* bar, NorvoKit::ScriptableFloat* consumable);
    ScriptableFloatUIText* GetConsumableBar(NorvoKit::ScriptableFloat* consumable) const;
    ConsumableAnimationData* GetData(const NorvoKit::ScriptableFloat* consumable) const;

    // The icon count a gain shows.
    static int VisualUnitsCount(const QCasualGameKit::ConsumableIncreaseAnimationData& d, float addedUnits);
    float GetShowingUnitsRadius(ConsumableAnimationData& data, bool forceRefresh);
    void CancelAnimation(ConsumableAnimationData& data);

private:
    void ClearHeldVisualUnits(ConsumableAnimationData& data);
    void StopMainRoutine(ConsumableAnimationData& data);
    void StopUnitAnimations(ConsumableAnimationData& data);
    void StopBarAnimationAndResetIt(ConsumableAnimationData& data);
    void OnSceneLoaded(engine::Scene scene);
    engine::Routine Playing(ConsumableAnimationData* data, float addedUnits, std::optional<engine::Vector2> spawnPos,
                            std::function<void()> onFinished);
    engine::Routine BarPulse(ConsumableAnimationData* data, int iconCount);
    engine::Routine BarCount(ConsumableAnimationData* data, float delay, float duration);
    engine::RandomStream random_{0x5eedf1u};
    engine::ListenerId sceneListener_ = 0;
};

// Registers its bar as the flights' target for the bar's currency while enabled, and gives the
// target back to the bar it displaced when disabled (in levels only, with assignInLevelsOnly).
class ConsumableAnimationHandlerBarAssigner : public engine::Component {
public:
    bool assignInLevelsOnly = false;
    engine::Handle<ScriptableFloatUIText> consumableBar;
    engine::Handle<ScriptableFloatUIText> previousBar;

    void OnEnable() override;
    void OnDisable() override;
};

// A component with no behaviour of its own, kept beside the presentation; nothing depends on it.
class ConsumableAnimationManager : public engine::Component {};
