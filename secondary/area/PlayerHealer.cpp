/*
 * Heals the hero when the timer finishes, or waits for a hit if health is full. OnTimerFinish
 * either activates the heal or subscribes to the hero's OnHit, and both OnActivate and OnPlayerHit
 * end by restarting the timer. The listener, its handle and isListeningToPlayerHealth change
 * together, through StopListening when they are dropped.
 */
#include "secondary/area/PlayerHealer.h"

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"

void PlayerHealer::OnInitialize() {
    NorvoKit::Healthy* hero = GetPlayerHealthy();
    if (!hero) return;
    playerTransform = hero->GetTransform();
    if (engine::ParticleSystem* vfx = healingVFX.Get()) vfx->GetTransform()->SetParent(hero->GetTransform(), false);
}

void PlayerHealer::OnTimerFinish() {
    NorvoKit::Healthy* hero = GetPlayerHealthy();
    if (!hero) return;
    if (hero->GetCurHealthNormalized() < 1) {
        Activate();
        return;
    }
    // Already waiting: a second listener would overwrite hitListener_, and the first could no
    // longer be removed.
    if (isListeningToPlayerHealth) return;
    listenedHero_ = engine::Handle<NorvoKit::Healthy>(hero);
    hitListener_ = hero->OnHit.AddListener(this, &PlayerHealer::OnPlayerHit);
    isListeningToPlayerHealth = true;
}

void PlayerHealer::OnPlayerHit(float damage) {
    (void)damage;
    // The wait ends with the first hit, so later hits do not restart the cooldown again.
    StopListening();
    RestartTimer();
}

void PlayerHealer::OnActivate() {
    NorvoKit::ScriptableFloat* amount = healAmountSF.Get();
    if (NorvoKit::Healthy* hero = GetPlayerHealthy())
        hero->Heal(engine::Mathf::Truncate(amount ? amount->GetValue() : 0.0f), true);
    if (engine::ParticleSystem* vfx = healingVFX.Get(); vfx && !vfx->IsPlaying()) vfx->Play();
    RestartTimer();
}

void PlayerHealer::StopListening() {
    // Uses the hero that was subscribed to, even if GetPlayerHealthy now returns another.
    if (NorvoKit::Healthy* hero = listenedHero_.Get()) hero->OnHit.RemoveListener(hitListener_);
    listenedHero_.Reset();
    hitListener_ = 0;
    isListeningToPlayerHealth = false;
}

void PlayerHealer::OnDisable() {
    SecondaryWeapon::OnDisable();
    if (isListeningToPlayerHealth) StopListening();
}

ENGINE_REGISTER(PlayerHealer) {
    using T = PlayerHealer;
    type.Name("PlayerHealer")
        .Base<SecondaryWeapon>()
        .Field("healAmountSF", &T::healAmountSF, "hit points per heal")
        .Field("healingVFX", &T::healingVFX, "the heal effect, carried by the hero");
}
