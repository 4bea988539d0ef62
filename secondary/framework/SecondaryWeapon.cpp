/*
 * Keeps a weapon's locked state and its one cooldown routine. Control runs in a loop: Unlock
 * starts the countdown or skips it, TimerTicking ends in FinishTimer, and a subclass that calls
 * Activate from OnTimerFinish starts the next countdown. remainingTime is shared by the routine
 * and the reset methods, and timerTickingEnum names the countdown that may be stopped. Level
 * changes and the hub's hold events come in through listeners that live from OnEnable to
 * OnDisable.
 */
#include "secondary/framework/SecondaryWeapon.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/text/Format.h"
#include "engine/time/Time.h"
#include "level/run/LevelManager.h"
#include "secondary/framework/SecondaryWeaponMeter.h"

SecondaryWeaponMeter* SecondaryWeaponMeter::installed = nullptr;

void SecondaryWeapon::Awake() { playerHealthy = engine::Handle<NorvoKit::Healthy>(LevelManager::PlayerHealthy()); }

void SecondaryWeapon::OnEnable() {
    if (NorvoKit::ScriptableFloat* level = levelSF.Get()) {
        // A copy of the handle, so OnDisable unsubscribes from this same object even if levelSF is
        // pointed elsewhere meanwhile.
        listenedLevel_ = levelSF;
        levelListener_ = level->OnChange.AddListener([this](bool hidden) { OnWeaponLevelChanged(hidden); });
    }
    if (LevelManager* hub = LevelManager::Instance.Get()) {
        listenedHub_ = engine::Handle<LevelManager>(hub);
        holdListener_ = hub->OnLevelHold.AddListener([this] { OnLevelHold(); });
        unholdListener_ = hub->OnLevelUnhold.AddListener([this] { OnLevelUnhold(); });
    }
}

void SecondaryWeapon::OnDisable() {
    if (NorvoKit::ScriptableFloat* level = listenedLevel_.Get()) level->OnChange.RemoveListener(levelListener_);
    listenedLevel_.Reset();
    levelListener_ = 0;
    if (LevelManager* hub = listenedHub_.Get()) {
        hub->OnLevelHold.RemoveListener(holdListener_);
        hub->OnLevelUnhold.RemoveListener(unholdListener_);
    }
    listenedHub_.Reset();
    holdListener_ = unholdListener_ = 0;
}

void SecondaryWeapon::Start() { Init(); }

void SecondaryWeapon::Debug(std::string_view line) const {
    if (showDebugs) engine::Log::Info(GetGameObject()->Name() + std::string(line), this);
}

bool SecondaryWeapon::LevelAboveZero() const {
    NorvoKit::ScriptableFloat* level = levelSF.Get();
    return level && level->GetValue() > 0;
}

void SecondaryWeapon::Init() {
    // Comes before Unlock, which may call the subclass's OnUnlock straight away and needs its
    // setup done.
    OnInitialize();
    if (LevelAboveZero()) Unlock(false);
    Debug("_Weapon_Base: Initialized");
}

void SecondaryWeapon::Unlock(bool firstTime) {
    usedThisRound = true;
    // Set before the timer branch, because RestartTimer and Activate both return at once on a
    // locked weapon. With firstTime the weapon's OnTimerFinish runs before OnUnlock and the
    // OnUnlocked event.
    isUnlocked = true;
    if (firstTime) FinishTimer();
    else RestartTimer();
    OnUnlock();
    OnUnlocked.Invoke();
    Debug("_Weapon_Base: Unlocked");
}

void SecondaryWeapon::OnWeaponLevelChanged(bool hidden) {
    (void)hidden;
    // Going from 0 to 1 unlocks and fires; from 1 to 2 does nothing here, and a fall back to 0
    // does not lock.
    if (!isUnlocked && LevelAboveZero()) Unlock(true);
}

void SecondaryWeapon::Lock() {
    // The hook runs while isUnlocked is still true and the countdown has not yet been cancelled. A
    // weapon already locked skips it, yet the rest still runs and its events are raised.
    if (isUnlocked) OnLockUnlocked();
    isUnlocked = false;
    CancelTimer();
    ResetTimer();
    OnLocked.Invoke();
    Debug("_Weapon_Base: Locked");
}

void SecondaryWeapon::OnLevelHold() {
    if (isUnlocked) Lock();
}

void SecondaryWeapon::OnLevelUnhold() {
    if (LevelAboveZero()) Unlock(false);
}

// A cooldown of 5 with an offset of -1.5 gives 3.5; 1 with -2 would be -1 and is lifted to 0.25,
// so a large reduction cannot make the timer run out at once.
float SecondaryWeapon::GetTimerValue() const {
    SecondaryWeaponData* data = weaponData.Get();
    const float dataCooldown = data ? SecondaryWeaponData::ValueOf(data->GetCoolDown()) : 0.0f;
    NorvoKit::ScriptableFloat* offset = timerTF.Get();
    return std::max(kMinCooldown, dataCooldown + (offset ? offset->GetValue() : 0.0f));
}

float SecondaryWeapon::DataDamage() const {
    SecondaryWeaponData* data = weaponData.Get();
    return data ? SecondaryWeaponData::ValueOf(data->GetDamage()) : 0.0f;
}

float SecondaryWeapon::DataDuration() const {
    SecondaryWeaponData* data = weaponData.Get();
    return data ? SecondaryWeaponData::ValueOf(data->GetDuration()) : 0.0f;
}

float SecondaryWeapon::DataSize() const {
    SecondaryWeaponData* data = weaponData.Get();
    return data ? SecondaryWeaponData::ValueOf(data->GetSize()) : 0.0f;
}

void SecondaryWeapon::ResetTimer() { ResetTimer(GetTimerValue()); }

// Starts nothing, but a countdown already running carries on from the new value, since the routine
// reads remainingTime at each step.
void SecondaryWeapon::ResetTimer(float timerValue) {
    remainingTime = timerValue;
    if (showDebugs) engine::Log::Info("Reset RemainingTime : " + engine::ToString(remainingTime), this);
}

void SecondaryWeapon::StartTimer() {
    // The old routine must stop first: two of them would both subtract from remainingTime and
    // halve the cooldown.
    if (timerTickingEnum.IsValid()) {
        StopRoutine(timerTickingEnum);
        timerTickingEnum = {};
    }
    timerTickingEnum = StartRoutine(TimerTicking());
    OnTimerStarted.Invoke();
    Debug(": Timer is Started");
}

engine::Routine SecondaryWeapon::TimerTicking() {
    isTimerActivated = true;
    while (remainingTime > 0) {
        {
            // The inner braces end this scope before the co_await; otherwise it would stay alive
            // in the suspended routine until the next frame.
            SecondaryWeaponMeterScope scope;
            remainingTime -= engine::Time::DeltaTime();
        }
        // Zero is noticed one step after it is reached: 0.25 s at 0.1 s a frame takes three
        // subtractions, and the fourth step finishes.
        co_await engine::NextFrame{};
    }
    // Cleared before FinishTimer, which may lead to Activate and StartTimer. Left set, StartTimer
    // would stop the routine now running; cleared afterwards, it would wipe the new countdown's
    // handle.
    timerTickingEnum = {};
    isTimerActivated = false;
    SecondaryWeaponMeterScope scope;
    FinishTimer();
}

void SecondaryWeapon::FinishTimer() {
    // The subclass goes first, so if it activates here, listeners of OnTimerFinished already find
    // a fresh countdown.
    OnTimerFinish();
    OnTimerFinished.Invoke();
    Debug(": Timer is finished");
}

// Leaves remainingTime where it stood; Lock resets it afterwards, Hold does not. The event is
// raised even when no countdown was running.
void SecondaryWeapon::CancelTimer() {
    if (timerTickingEnum.IsValid()) {
        StopRoutine(timerTickingEnum);
        timerTickingEnum = {};
    }
    // No countdown runs any more: a held or locked weapon does not read as counting down.
    isTimerActivated = false;
    OnTimerCancelled.Invoke();
    Debug(": Timer is Cancelled");
}

void SecondaryWeapon::RestartTimer() {
    if (!isUnlocked) return;
    ResetTimer();
    StartTimer();
}

void SecondaryWeapon::Hold() {
    // The flag only records the state. Cancelling is what stops the countdown, and Activate or
    // RestartTimer would start one again while it is set.
    onHold = true;
    CancelTimer();
    OnHold.Invoke();
    Debug("_Weapon_Base: Hold");
}

void SecondaryWeapon::Release() {
    onHold = false;
    // On a weapon locked in the meantime this does nothing, though the flag is still cleared and
    // OnReleased still raised.
    RestartTimer();
    OnReleased.Invoke();
    Debug("_Weapon_Base: Released");
}

void SecondaryWeapon::Activate() {
    if (!isUnlocked) return;
    OnActivated.Invoke();
    ResetTimer();
    // The countdown starts before OnActivate so that a subclass calling Hold there cancels it; the
    // other way round it would tick on during the hold.
    StartTimer();
    OnActivate();
    Debug("_Weapon_Base: Activated");
}

std::string SecondaryWeapon::GetSlotIcon() const {
    const ItemData* item = itemData.Get();
    return item ? item->GetItemIcon() : std::string();
}

void SecondaryWeapon::Activate_Test() {
    // Ignores the level number, and on a weapon already unlocked it runs the timer's finish again.
    Unlock(true);
    engine::Log::Info(GetGameObject()->Name() + "_Weapon_Base: Activated", this);
}

void SecondaryWeapon::Deactivate_Test() {
    Lock();
    engine::Log::Info(GetGameObject()->Name() + "_Weapon_Base: Released", this);
}

// Only designer fields are listed; run-time state such as isUnlocked and remainingTime is left
// out. The pure virtual hooks mean that only subclasses can be created.
ENGINE_REGISTER(SecondaryWeapon) {
    using T = SecondaryWeapon;
    type.Name("SecondaryWeapon")
        .Base<engine::Component>()
        .Field("showDebugs", &T::showDebugs, "write the weapon's debug lines to the log")
        .Field("weaponData", &T::weaponData, "the weapon's upgradable data (stats Damage, Duration, Cooldown, Size)")
        .Field("levelSF", &T::levelSF, "the in-run level number the weapon's card raises; unlocked above 0")
        .Field("timerTF", &T::timerTF, "seconds added to the data's cooldown (cards may change it)")
        .Field("hasUISlot", &T::hasUISlot, "the level's display shows a cooldown slot for the weapon")
        .Field("itemData", &T::itemData, "gives the slot's icon")
        .Event("OnUnlocked", &T::OnUnlocked)
        .Event("OnLocked", &T::OnLocked)
        .Event("OnHold", &T::OnHold)
        .Event("OnReleased", &T::OnReleased)
        .Event("OnActivated", &T::OnActivated)
        .Event("OnTimerStarted", &T::OnTimerStarted)
        .Event("OnTimerFinished", &T::OnTimerFinished)
        .Event("OnTimerCancelled", &T::OnTimerCancelled)
        .Method("Activate", &T::Activate)
        .Method("Lock", &T::Lock)
        .Method("Hold", &T::Hold)
        .Method("Release", &T::Release)
        .Method("Activate_Test", &T::Activate_Test)
        .Method("Deactivate_Test", &T::Deactivate_Test);
}
