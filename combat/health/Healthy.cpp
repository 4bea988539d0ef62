/*
 * Holds one character's health and passes its changes on to the bar, the mirrored number, the save
 * entry and the event listeners. Awake settles the maximum, Start loads or fills the current
 * value, and later changes go through SetCurHealth. A hit that reaches zero leads into Die, whose
 * dead flag turns further hits away until Revive or Reset clears it. Immunity is a separate flag,
 * driven by named requests in a receiver, and it stops hits at the same check.
 */
#include "combat/health/Healthy.h"

#include <algorithm>
#include <cctype>

#include "combat/health/Healthbar.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/audio/SFXPlayer.h"
#include "kit/core/CompactRoutines.h"
#include "kit/pools/GlobalPools.h"
#include "level/boosters/TimerBar.h"

namespace NorvoKit {

namespace {
// An empty string counts as blank too, so an unset id saves nothing. The character is taken as
// unsigned because isspace is undefined for negative values other than EOF.
bool IsBlank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}
}  // namespace

// The immunity receiver: a new request becomes the active one exactly when it asks for the
// effect, so an effect-less hold (a wave's end) never hides a revive's shield.
Healthy::Healthy()
    : immunityInfluenceReceiver(
          [](const bool& newShowVFX, const bool&) { return newShowVFX; },
          [this](const bool& showVFX) {
              // Damage is blocked whether or not the effect was asked for; showVFX decides only
              // about the particles.
              immuneToDamage = true;
              ShowImmunityEffect(showVFX);
          },
          {},
          [this] {
              immuneToDamage = false;
              ShowImmunityEffect(false);
          }) {}

void Healthy::ShowImmunityEffect(bool show) {
    engine::ParticleSystem* ps = immunityPS.Get();
    if (!ps) return;
    // The object is activated before Play and deactivated after Stop, so the particle system is
    // active for both calls.
    if (show) {
        ps->GetGameObject()->SetActive(true);
        ps->Play();
    } else {
        ps->Stop();
        ps->GetGameObject()->SetActive(false);
    }
}

bool Healthy::HasSaveId() const { return !IsBlank(id); }

void Healthy::Awake() {
    // A SetMaxHealth call made before Awake has already stored its own base and maximum, which the
    // designed value must not overwrite.
    if (!maxHealthChanged) {
        baseMaxHealth_ = maxHealth;
        curMaxHealth = ScaledMaxHealth(maxHealth);
    }
}

void Healthy::OnEnable() {
    if (ScriptableFloat* sf = outHealthSF.Get())
        healthSFListener_ = sf->OnAddFloat.AddListener(this, &Healthy::OnHealthSFAdded);
    if (ScriptableFloat* sf = maxHealthFactorSF.Get())
        maxHealthListener_ = sf->OnChange.AddListener(this, &Healthy::OnMaxHealthFactorChanged);
}

void Healthy::OnDisable() {
    if (ScriptableFloat* sf = outHealthSF.Get()) sf->OnAddFloat.RemoveListener(healthSFListener_);
    healthSFListener_ = 0;
    if (ScriptableFloat* sf = maxHealthFactorSF.Get()) sf->OnChange.RemoveListener(maxHealthListener_);
    maxHealthListener_ = 0;
}

int Healthy::ScaledMaxHealth(int base) {
    ScriptableFloat* factor = maxHealthFactorSF.Get();
    // Halves round to the even neighbour: a base of 25 gives 38 for a factor of 1.5 (37.5) but 62
    // for 2.5 (62.5).
    return factor ? engine::Mathf::RoundHalfEven(static_cast<float>(base) * factor->GetValue()) : base;
}

void Healthy::OnMaxHealthFactorChanged(bool) {
    // Scaled from the unscaled base each time, so rounding does not build up over many factor
    // changes.
    const int newMax = ScaledMaxHealth(baseMaxHealth_);
    if (newMax == curMaxHealth) return;
    // A rise heals by what it adds, while a fall only trims. With a base of 100 and 60 health
    // left, a factor of 1.5 gives 110 of 150; back at 1, the 110 is clamped to 100.
    const int gained = std::max(0, newMax - curMaxHealth);
    curMaxHealth = newMax;
    // The dead keep their health at zero but have the new maximum stored, so a later Revive fills
    // up to it.
    if (dead) return;
    SetCurHealth(std::clamp(curHealth + gained, 0, curMaxHealth), true);
    if (Healthbar* bar = healthbar.Get()) bar->Initialize(this, curMaxHealth, curHealth);
}

void Healthy::Start() {
    // Has to be read before Die can move the object to layer 0, or a revive would put it back on
    // the wrong layer.
    originLayer = GetGameObject()->Layer();
    const int start = HasSaveId() && engine::PlayerPrefs::HasKey(HealthKey())
                          ? engine::PlayerPrefs::GetInt(HealthKey(), curMaxHealth)
                          : curMaxHealth;
    SetCurHealth(start, true);
    // A character saved at zero is put straight into its dead state by the trivial path, without
    // OnDeath, sound or blood.
    if (curHealth == 0) Die(true, false);
    if (Healthbar* bar = healthbar.Get()) {
        if (dead) bar->GetGameObject()->SetActive(false);
        else bar->Initialize(this, curMaxHealth, curHealth);
    }
}

// Does not clamp, so callers have to pass a value from 0 to curMaxHealth. The mirrored number
// receives the fraction, 0.25 for 25 of 100, and not the points.
void Healthy::SetCurHealth(int val, bool updateOutHealthSF) {
    curHealth = val;
    if (updateOutHealthSF)
        if (ScriptableFloat* sf = outHealthSF.Get()) sf->Set(GetCurHealthNormalized(), false);
}

float Healthy::GetCurHealthNormalized() const {
    return curMaxHealth == 0 ? 0.0f : static_cast<float>(curHealth) / static_cast<float>(curMaxHealth);
}

void Healthy::TakeDamage(int damage, bool hitByPlayer, bool isCritical) {
    if (dead || immuneToDamage) return;
    // With defense 5, a hit of 12 takes 7 and a hit of 3 takes 0. A hit of 0 still goes on to the
    // sound, the blood and OnHit.
    const int effective = std::max(0, damage - defense);
    SetCurHealth(std::max(0, curHealth - effective), true);
    if (HasSaveId()) engine::PlayerPrefs::SetInt(HealthKey(), curHealth);
    if (Healthbar* bar = healthbar.Get()) bar->Damage(effective);
    GotHit(effective, isCritical);
    if (emitBloodOnHit && !bloodExplosionVFXPoolID.empty())
        if (GlobalPools* pools = GlobalPools::Instance.Get())
            if (engine::GameObject* blood = pools->RequestSceneObjectUnitIfFree(bloodExplosionVFXPoolID).Get()) {
                engine::Transform* at = damageTarget ? damageTarget.Get() : GetTransform();
                blood->GetTransform()->SetPosition(at->Position());
                blood->GetTransform()->SetRotation(GetTransform()->Rotation());
            }
    // Listeners hear of the hit before any death it causes. One of them may itself bring about the
    // death, which is why dead is tested again below.
    OnHit.Invoke(static_cast<float>(effective));
    if (curHealth == 0 && !dead) {
        // Set before Die, so that OnDeath listeners can already tell whose kill it was.
        if (hitByPlayer) deadByPlayer = true;
        Die(false, isCritical);
    }
}

void Healthy::GotHit(int /*damage*/, bool isCritical) {
    // Health is lowered before this call, so a killing hit stops here and leaves the sound to Die.
    if (curHealth <= 0) return;
    // A critical hit without a clip of its own falls back to the ordinary hit sound.
    if (isCritical && criticalHitAudio.GetClip().IsSet()) SFXPlayer::Play(criticalHitAudio);
    else if (hitAudio.GetClip().IsSet()) SFXPlayer::Play(hitAudio);
}

void Healthy::Die(bool trivial, bool byCriticalHit) {
    // Set before any event goes out, so that damage dealt by a listener is turned away and cannot
    // start a second death.
    dead = true;
    if (changeLayerOnDeath) GetGameObject()->SetLayer(0);
    if (trivial) {
        OnImmediateDeathAnimation.Invoke();
        return;
    }
    if (deathAudio.GetClip().IsSet()) SFXPlayer::Play(deathAudio);
    if (dropBloodOnDeath && !bloodGrowingVFXPoolID.empty())
        if (GlobalPools* pools = GlobalPools::Instance.Get())
            if (engine::GameObject* blood = pools->RequestSceneObjectUnitIfFree(bloodGrowingVFXPoolID).Get())
                blood->GetTransform()->SetPosition(GetTransform()->Position() + engine::Vector3{0, 0.01f, 0});
    OnDeath.Invoke();
    OnDeathAnimation.Invoke(byCriticalHit);
}

void Healthy::Revive() {
    dead = false;
    deadByPlayer = false;
    SetCurHealth(curMaxHealth, true);
    if (HasSaveId()) engine::PlayerPrefs::SetInt(HealthKey(), curHealth);
    // Revive raises no OnHeal, so the bar is refilled by a direct call. Passing the whole maximum
    // is enough from any level, because the bar caps the sum at its own maximum. The false lets a
    // hidden bar stay hidden unless it is set to always show.
    if (Healthbar* bar = healthbar.Get()) bar->Heal(curMaxHealth, false);
    if (changeLayerOnDeath) GetGameObject()->SetLayer(originLayer);
    // Raised last, so listeners find full health and the original layer already in place.
    OnRevive.Invoke();
}

void Healthy::Reset() {
    dead = false;
    deadByPlayer = false;
    SetCurHealth(curMaxHealth, true);
    // Unlike Revive, this removes the save entry, so the next Start begins at whatever the maximum
    // is then. No OnRevive is raised.
    if (HasSaveId()) engine::PlayerPrefs::DeleteKey(HealthKey());
    if (Healthbar* bar = healthbar.Get()) bar->Heal(curMaxHealth, false);
}

void Healthy::ClearSavedData() {
    // Stores the present maximum under the key and does not delete it; the health of the running
    // character is untouched.
    if (HasSaveId()) engine::PlayerPrefs::SetInt(HealthKey(), curMaxHealth);
}

void Healthy::Heal(int healingAmount, bool updateHealthSF) {
    // Only what fits is added and reported: with 90 of 100, a heal of 25 adds 10 and OnHeal gets
    // 10. At full health it gets 0, which the bar ignores, though the effect still plays.
    const int added = curHealth + healingAmount > curMaxHealth ? curMaxHealth - curHealth : healingAmount;
    SetCurHealth(curHealth + added, updateHealthSF);
    if (HasSaveId()) engine::PlayerPrefs::SetInt(HealthKey(), curHealth);
    if (engine::ParticleSystem* vfx = healVFX.Get()) {
        vfx->GetGameObject()->SetActive(true);
        vfx->Play();
    }
    OnHeal.Invoke(added);
}

void Healthy::OnHealthSFAdded(float value) {
    engine::Log::Info("On Health SF Added");
    // The added value is a fraction of the maximum, cut to whole points: 0.25 of 30 is 7.5 and
    // heals 7. The false keeps Heal from writing to the number again from within its own event.
    Heal(static_cast<int>(static_cast<float>(curMaxHealth) * value), false);
}

void Healthy::SetImmune(const std::string& controllerID, bool showVFX) {
    immunityInfluenceReceiver.SetInfluence(controllerID, showVFX);
}

void Healthy::RemoveImmunity(const std::string& controllerID) { immunityInfluenceReceiver.RemoveInfluence(controllerID); }

void Healthy::SetImmuneForDuration(const std::string& controllerID, float duration, bool showVFX) {
    // The routine callables hold a handle and not this, so they do nothing once the component is
    // gone.
    engine::Handle<Healthy> self(this);
    // The callables live in the routines' reused frames (no function objects to allocate).
    StartRoutine(CompactRoutines::CompactRoutineOf(
        0, duration, CompactRoutines::Nothing{},
        [self, controllerID, duration, showVFX] {
            Healthy* h = self.Get();
            if (!h) return;
            h->SetImmune(controllerID, showVFX);
            // The timer bar is given the plain duration, without the extra time.
            if (showVFX)
                if (TimerBar* bar = h->immunityBar.Get()) bar->Show(duration, true);
        },
        [self, controllerID] {
            if (Healthy* h = self.Get()) h->RemoveImmunity(controllerID);
        }));
    // The extra hold starts together with the main one, under its own id, and outlasts it. With a
    // duration of 2 and 0.5 extra, the effect ends at 2 s and the protection at 2.5 s, with no gap
    // in between.
    if (extraImmunityTime > 0) {
        StartRoutine(CompactRoutines::CompactRoutineOf(
            0, duration + extraImmunityTime, CompactRoutines::Nothing{},
            [self] {
                if (Healthy* h = self.Get()) h->SetImmune(kExtraImmunityId, false);
            },
            [self] {
                if (Healthy* h = self.Get()) h->RemoveImmunity(kExtraImmunityId);
            }));
    }
}

void Healthy::SetMaxHealth(int health) {
    // Changes the limit only; curHealth and the bar stay as they are until Start, Revive or Reset
    // fills the health to it. The base is kept so that later factor changes scale the new value.
    baseMaxHealth_ = health;
    curMaxHealth = ScaledMaxHealth(health);
    maxHealthChanged = true;
}

void Healthy::SetHealthBar(Healthbar* bar) {
    healthbar = engine::Handle<Healthbar>(bar);
    // Brings a newly attached bar up to date at once, since it would otherwise wait for the next
    // change. Null leaves this health without a bar to feed.
    if (bar && !dead) bar->Initialize(this, curMaxHealth, curHealth);
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::Healthy) {
    using T = NorvoKit::Healthy;
    // Run-time state such as dead and curMaxHealth is not registered, as Awake, Start and the
    // calls above work it out.
    type.Name("NorvoKit.Healthy")
        .Base<ResettableComponent>()
        .Field("maxHealth", &T::maxHealth, "designed maximum health")
        .Field("maxHealthFactorSF", &T::maxHealthFactorSF, "optional in-run factor on the maximum; a rise heals by what it adds")
        .Field("defense", &T::defense, "flat amount taken off every hit")
        .Field("changeLayerOnDeath", &T::changeLayerOnDeath, "move to layer 0 on death, back on revive")
        .Field("extraImmunityTime", &T::extraImmunityTime, "seconds of immunity added after each timed immunity")
        .Field("healthbar", &T::healthbar, "optional bar fed by this health")
        .Field("outHealthSF", &T::outHealthSF, "optional saved number mirroring current / maximum; adding heals")
        .Field("hitAudio", &T::hitAudio)
        .Field("criticalHitAudio", &T::criticalHitAudio)
        .Field("deathAudio", &T::deathAudio)
        .Field("id", &T::id, "save id; blank saves nothing")
        .Field("damageTarget", &T::damageTarget, "where hits land")
        .Field("emitBloodOnHit", &T::emitBloodOnHit)
        .Field("dropBloodOnDeath", &T::dropBloodOnDeath)
        .Field("bloodExplosionVFXPoolID", &T::bloodExplosionVFXPoolID, "global scene-object pool of the blood burst")
        .Field("bloodGrowingVFXPoolID", &T::bloodGrowingVFXPoolID, "global scene-object pool of the blood pool")
        .Field("immunityBar", &T::immunityBar, "optional bar draining while a timed immunity shows its effect")
        .Field("immunityPS", &T::immunityPS, "shown while the active immunity asks for its effect")
        .Field("healVFX", &T::healVFX, "played on every heal")
        .Event("OnHit", &T::OnHit)
        .Event("OnHitByPlayer", &T::OnHitByPlayer)
        .Event("OnHeal", &T::OnHeal)
        .Event("OnDeath", &T::OnDeath)
        .Event("OnDeathAnimation", &T::OnDeathAnimation)
        .Event("OnImmediateDeathAnimation", &T::OnImmediateDeathAnimation)
        .Event("OnRevive", &T::OnRevive)
        .Method("Respawn", &T::Respawn)
        .Method("Reset", &T::Reset)
        .Method("ClearSavedData", &T::ClearSavedData)
        .Method("SetMaxHealth", &T::SetMaxHealth);
}
