/*
 * Revives the hero in a fixed order, pose, immunity, then health, using the health component that
 * Awake found on the same object.
 */
#include "combat/health/PlayerReviver.h"

#include "engine/data/Registry.h"

void PlayerReviver::Awake() { playerHealthy = engine::Handle<NorvoKit::Healthy>(GetComponent<NorvoKit::Healthy>()); }

void PlayerReviver::Revive() {
    if (engine::Animator* a = characterAnimator.Get()) {
        a->Rebind();
        // Advancing by zero time applies the rebound pose at once.
        a->Advance(0);
    }
    NorvoKit::Healthy* h = playerHealthy.Get();
    if (!h) return;
    // Requested before the respawn, so the hero is not alive before asking for protection.
    h->SetImmuneForDuration(kImmunityId, immunityDuration, true);
    h->Respawn();
}

ENGINE_REGISTER(PlayerReviver) {
    using T = PlayerReviver;
    type.Name("PlayerReviver")
        .Base<engine::Component>()
        .Field("immunityDuration", &T::immunityDuration, "seconds of immunity after a revive")
        .Field("characterAnimator", &T::characterAnimator, "the hero's animator")
        .Method("Revive", &T::Revive);
}
