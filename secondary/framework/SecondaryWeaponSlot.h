#pragma once
// The in-level row of secondary-weapon slots. SecondaryWeaponsUIHandler builds one slot per
// weapon that wants one when the level scene is created, before any weapon starts, so the slots
// hear the unlocks of the scene's start. A slot stays out of the row until its weapon unlocks, then
// joins at the row's end, so the row shows the weapons in the order they were unlocked; it shows
// the weapon's icon, a radial loader and the whole seconds left while the cooldown runs, and
// pulses each time the weapon fires. A weapon put on hold hides its counter until the next
// countdown.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/pools/DynamicPool.h"
#include "secondary/framework/SecondaryWeapon.h"

class SecondaryWeaponSlot : public engine::Component {
public:
    // Seconds of the pulse on firing, and its largest scale.
    static constexpr float kPulseDuration = 0.3f;
    static constexpr float kPulseScale = 1.2f;

    engine::Handle<engine::UIElementGroup> uieg;
    engine::Handle<engine::UiImage> icon;
    engine::Handle<engine::UiImage> loader;
    engine::Handle<engine::Text> counterTxt;
    engine::Handle<engine::UiImage> pulseIcon;
    // Run time.
    engine::Handle<SecondaryWeapon> secondaryWeapon;
    float timerMax = 0;
    engine::RoutineHandle timerEnum;
    engine::RoutineHandle pulseEnum;
    engine::Handle<engine::LayoutElement> layoutElement;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void SetData(SecondaryWeapon* weapon);
    // Starts following the weapon's events (once, however often it is called).
    void Init();
    void ShowSlot();
    void HideSlot();
    void SetTimerVisibility(bool state);
    void SetIconFade(bool state);
    // Weapon listeners.
    void OnUnlocked();
    void StartTimer();
    void OnHold();
    void OnActivated();

    SecondaryWeapon* GetWeapon() const { return secondaryWeapon.Get(); }
    bool IsShown() const;

private:
    engine::Routine Pulsing(float duration);
    engine::Routine Timing();
    void Listen();
    void StopListening();

    engine::Handle<SecondaryWeapon> listened_;
    engine::ListenerId unlockedId_ = 0, timerId_ = 0, holdId_ = 0, activatedId_ = 0;
    // The counter's text for a whole second, formatted once and kept (a countdown builds no text).
    const std::string& CounterText(int seconds);
    std::vector<std::string> counterTexts_;
    std::string counterScratch_;
    int shownSeconds_ = -1;
};

class SecondaryWeaponsUIHandler : public engine::Component {
public:
    NorvoKit::DynamicPool<SecondaryWeaponSlot> weaponSlotsPool;
    engine::Handle<engine::GameObject> slotsScrollViewGO;
    // Run time.
    std::vector<engine::Handle<SecondaryWeaponSlot>> displayedSlots;
    std::vector<engine::Handle<SecondaryWeapon>> secondaryWeapons;

    void Awake() override;
};
