#pragma once
// SecondaryWeapon: the base of every weapon that fights beside the hero on its own timer. The
// weapon is unlocked while its in-run level number (the saved number its card raises) is above
// 0; it then counts a cooldown down every frame of game time and, when it runs out, hands over to
// the concrete weapon (OnTimerFinish, as a rule Activate). A weapon busy firing puts itself on
// hold, which cancels the countdown, and releases itself when done, which starts a full cooldown.
// When the level hub holds the level (win, loss, quit) every unlocked weapon locks; when the hub
// releases it after a revive the weapon unlocks again and waits a full cooldown.
//
// The first unlock during a run (the weapon's first card) fires at once; a weapon already
// unlocked when the scene starts, or unlocked again after a hold, waits a full cooldown first.
// Lock and Unlock leave the hold flag as it is, and usedThisRound is never cleared: the end
// screen reads it to know the weapon took part in the level.

#include <string>
#include <string_view>

#include "combat/health/Healthy.h"
#include "combat/hero/ItemData.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "kit/core/ScriptableFloat.h"
#include "secondary/framework/SecondaryWeaponData.h"

class LevelManager;

class SecondaryWeapon : public engine::Component {
public:
    // The shortest cooldown, in seconds.
    static constexpr float kMinCooldown = 0.25f;

    // Run time.
    bool isUnlocked = false;
    float remainingTime = 0;
    engine::RoutineHandle timerTickingEnum;
    // True while a countdown runs: set by its first step, cleared when it reaches zero or is
    // cancelled.
    bool isTimerActivated = false;
    bool onHold = false;
    engine::Handle<NorvoKit::Healthy> playerHealthy;
    bool usedThisRound = false;
    // Designer fields.
    bool showDebugs = false;
    engine::Handle<SecondaryWeaponData> weaponData;
    engine::Handle<NorvoKit::ScriptableFloat> levelSF;
    engine::Handle<NorvoKit::ScriptableFloat> timerTF;
    bool hasUISlot = true;
    engine::Handle<ItemData> itemData;
    engine::Event<> OnUnlocked;
    engine::Event<> OnLocked;
    engine::Event<> OnHold;
    engine::Event<> OnReleased;
    engine::Event<> OnActivated;
    engine::Event<> OnTimerStarted;
    engine::Event<> OnTimerFinished;
    engine::Event<> OnTimerCancelled;

    // Subclasses that override these call the base first.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // The scene's start step runs Init.
    void Start() override;

    // OnInitialize, then Unlock(false) when the level number is above 0.
    void Init();
    // firstTime: fire at once; else wait one full cooldown.
    void Unlock(bool firstTime);
    void Lock();
    void Hold();
    void Release();
    // Fires the weapon when unlocked: OnActivated, a fresh countdown, then OnActivate.
    void Activate();
    void StartTimer();
    // Only when unlocked: a full cooldown, counting.
    void RestartTimer();
    void CancelTimer();
    void FinishTimer();
    void ResetTimer();
    void ResetTimer(float timerValue);
    // The full cooldown: the data's "Cooldown" plus timerTF, at least kMinCooldown.
    float GetTimerValue() const;

    bool IsUnlocked() const { return isUnlocked; }
    bool IsTimerActivated() const { return isTimerActivated; }
    bool IsOnHold() const { return onHold; }
    bool HasUISlot() const { return hasUISlot; }
    bool IsUsedThisRound() const { return usedThisRound; }
    float GetRemainingTime() const { return remainingTime; }
    std::string GetSlotIcon() const;
    SecondaryWeaponData* GetWeaponData() const { return weaponData.Get(); }
    NorvoKit::Healthy* GetPlayerHealthy() const { return playerHealthy.Get(); }
    // Listener of the level number's change; the hidden flag is ignored.
    void OnWeaponLevelChanged(bool hidden);

    // Developer hooks.
    void Activate_Test();
    void Deactivate_Test();

protected:
    virtual void OnInitialize() = 0;
    virtual void OnUnlock() = 0;
    virtual void OnActivate() = 0;
    virtual void OnTimerFinish() = 0;
    // Called by Lock when the weapon was unlocked.
    virtual void OnLockUnlocked() {}
    virtual void OnLevelHold();
    virtual void OnLevelUnhold();

    // The data's stat values (0 without data or stat), read at each call.
    float DataDamage() const;
    float DataDuration() const;
    float DataSize() const;
    // The level number is above 0.
    bool LevelAboveZero() const;
    // Writes the line after the object's name when showDebugs is set; builds no text otherwise.
    void Debug(std::string_view line) const;

private:
    engine::Routine TimerTicking();

    engine::Handle<NorvoKit::ScriptableFloat> listenedLevel_;
    engine::ListenerId levelListener_ = 0;
    engine::Handle<LevelManager> listenedHub_;
    engine::ListenerId holdListener_ = 0;
    engine::ListenerId unholdListener_ = 0;
};
