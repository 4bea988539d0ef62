#pragma once
// The older kit's consumables: named amounts (the demo's "coins") kept as floats in the
// preferences store under "CONSUMABLE_<id>_UNITS", each shown on a `ConsumableBar`, with additions
// animated by a burst of icons that pop up, fly to the bar and make it pulse and count up. The
// game's own currencies do not use it; the developer demo does. The animation runs on game time,
// keeps its state per consumable, can take over the icons of a burst still playing, and reports no
// completion.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/data/Asset.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/pools/DynamicPool.h"
#include "kit/ui/widgets/ConsumableIncreaseAnimationData.h"

namespace QCasualGameKit {

class ConsumableData : public engine::Asset {
public:
    std::string ID;
    std::string DisplayName;
    std::string Icon;  // sprite name
    float StartingValue = 0;
    bool IsRechargeable = false;  // the three recharge fields are read by nothing
    float ChargingDuration = 0;
    float ChargeAmount = 0;
    bool IsCapped = false;
    float MaximumAmount = 0;
};

// A consumable's bar: its amount text and its icon.
class ConsumableBar : public engine::Component {
public:
    engine::Handle<engine::Text> amountTXT;
    engine::Handle<engine::RectTransform> iconRT;
    float curAmount = 0;

    float Amount() const { return curAmount; }
    // Stores the shown amount and writes it in the default number format.
    void SetAmount(float amount);
    engine::RectTransform* IconRectTransform() const { return iconRT.Get(); }
    engine::Text* AmountTXT() const { return amountTXT.Get(); }
};

struct Consumable;

// One burst animation: its icons, routines and flags (its host is the consumables manager).
class ConsumableAnimation {
public:
    engine::Handle<engine::Component> player;
    bool isUnitAnimationPlaying = false;
    bool isBarPulseAnimationPlaying = false;
    bool isBarCountAnimationPlaying = false;
    std::vector<engine::Handle<engine::RectTransform>> heldVisualUnits;
    Consumable* lastConsumable = nullptr;
    engine::RoutineHandle playingEnum;
    std::vector<engine::RoutineHandle> runningUnitRoutines;
    std::vector<engine::RoutineHandle> runningBarRoutines;
    engine::RoutineHandle runningBarIncrementRoutines;
    engine::RoutineHandle lastBarIncrementRoutines;
    engine::Handle<engine::RectTransform> canvasRT;
    int animationsPlayed = 0;
    engine::Color barTXTOriginalColor = engine::Color::White();

    virtual ~ConsumableAnimation() = default;
    void Initialize(engine::Component* host) { player = engine::Handle<engine::Component>(host); }
    // A copy of the held icons; the list and the playing flag are cleared.
    std::vector<engine::Handle<engine::RectTransform>> GetAndClearHeldVisualUnits();
    bool IsUnitAnimationPlaying() const { return isUnitAnimationPlaying; }
    void StopMainRoutine();
    void StopUnitAnimations();
    void StopBarAnimationAndResetIt();
};

class ConsumableIncreaseAnimation : public ConsumableAnimation {
public:
    bool unitJustHitBar = false;
    float cachedShowingUnitRadius = -1;
    float cachedShowingUnitRadiusPercentage = -1;
    float cachedShowingUnitRadiusDimension = -1;

    // Starts the burst of `addedUnits`, reusing `alreadyHeldVisualUnits` first.
    void Play(const ConsumableIncreaseAnimationData& data, Consumable* consumable, float addedUnits,
              std::vector<engine::Handle<engine::RectTransform>> alreadyHeldVisualUnits);
    void UnitHitBar() { unitJustHitBar = true; }
    float GetShowingUnitsRadius(const ConsumableIncreaseAnimationData& data, bool forceRefresh);

private:
    engine::Routine Playing(ConsumableIncreaseAnimationData data, Consumable* consumable, float addedUnits,
                            std::vector<engine::Handle<engine::RectTransform>> held);
    engine::Routine BarPulse(ConsumableIncreaseAnimationData data, Consumable* consumable, int iconCount);
    engine::Routine BarCount(Consumable* consumable, float delay, float duration, engine::RoutineHandle previous);
    engine::RandomStream random_{0xc0115u};
};

class ConsumableAnimator {
public:
    ConsumableIncreaseAnimation increaseAnimation;
    ConsumableIncreaseAnimation decreaseAnimation;  // nothing plays it

    void Initialize(engine::Component* host) {
        increaseAnimation.Initialize(host);
        decreaseAnimation.Initialize(host);
    }
    void PlayIncrease(const ConsumableIncreaseAnimationData& data, Consumable* consumable, float unitDifference, bool reuseUnits);
};

struct Consumable {
    engine::Handle<ConsumableData> Data;
    engine::Handle<ConsumableBar> Bar;
    ConsumableIncreaseAnimationData DefaultIncreaseAnimationData;
    NorvoKit::DynamicPool<engine::RectTransform> AnimationUnitsPool;
    bool ReusePreviousUnits = false;
    engine::Handle<engine::UIElementGroup> OutOfUnitsUIEGOverride;
    ConsumableAnimator Animator;

    static std::string Key(const std::string& id) { return "CONSUMABLE_" + id + "_UNITS"; }
    // The stored value, or the data's starting value before anything is stored.
    float Units() const;
    void SetUnits(float units) const;
};

class ConsumablesManager : public engine::Component {
public:
    // The latest live manager (a later one takes over).
    static engine::Handle<ConsumablesManager> Instance;

    std::vector<Consumable> consumables;
    engine::Handle<engine::UIElementGroup> defaultOutOfUnitsUIEG;
    std::unordered_map<std::string, Consumable*> consumablesDict;

    void Awake() override;
    void Start() override;
    // Adds (up to the cap), then shows it: at once with disableAnimation, else with the burst.
    void AddUnits(const std::string& consumableID, float units, const ConsumableIncreaseAnimationData* animation,
                  bool disableAnimation, bool hidden);
    // Subtracts when the result stays at or above 0; otherwise shows the out-of-units panel (when
    // asked) and returns false.
    bool DeductUnits(const std::string& consumableID, float units, bool displayOutOfUnitsUIEG, bool hidden);
    void SetConsumableUnits(const std::string& consumableID, float units, bool hidden);
    // -1 for an unknown id.
    float GetConsumableUnits(const std::string& consumableID);
    Consumable* Find(const std::string& consumableID);
};

// The developer demo: a button adds coins with a burst starting at a point of the screen; others
// deduct them.
class ConsumablesDemo : public engine::Component {
public:
    float coinsToAdd = 100;
    float coinsToDeduct = 50;
    engine::Handle<engine::Transform> coinStartPoint;
    ConsumableIncreaseAnimationData coinIncreaseAnim;

    void AddCoins();
    void DeductCoins();
};

}  // namespace QCasualGameKit
