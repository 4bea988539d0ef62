/*
 * Brackets a revived enemy's return with an animator bool: the health's revive sets it through
 * Spawn, and clip event 3 clears it through OnSpawnComplete. The AI controller can be switched off
 * by the first half and on by the second, each under its own flag. Awake makes both subscriptions
 * and OnDestroy drops them.
 */
#include "level/enemies/SpawningBehaviour.h"

#include "combat/ai/AIController.h"
#include "combat/health/HealthyTarget.h"
#include "engine/data/Registry.h"
#include "kit/core/SmallBehaviours.h"
#include "level/enemies/Enemy.h"
#include "level/run/LevelManager.h"

void SpawningBehaviour::Awake() {
    Enemy* e = enemy.Get();
    if (!e) e = GetGameObject()->GetComponent<Enemy>();
    enemy = e;
    if (::HealthyTarget* health = e ? e->GetHealthyTarget() : nullptr) {
        reviveListener_ = health->OnRevive.AddListener(this, &SpawningBehaviour::Spawn);
        // Held as a plain Object handle, so the header need not know the health type; OnDestroy
        // casts it back.
        listenedHealth_ = engine::Handle<engine::Object>(health);
    }
    if (NorvoKit::AnimationClipEventRedirector* redirector = animationClipEventRedirector.Get())
        completeListener_ = redirector->OnEvent3.AddListener(this, &SpawningBehaviour::OnSpawnComplete);
}

void SpawningBehaviour::OnDestroy() {
    // The cast gives null when the health is already gone, and an id of 0 means no listener was
    // added, so either case skips the removal.
    if (auto* health = dynamic_cast<::HealthyTarget*>(listenedHealth_.Get()); health && reviveListener_)
        health->OnRevive.RemoveListener(reviveListener_);
    if (NorvoKit::AnimationClipEventRedirector* redirector = animationClipEventRedirector.Get(); redirector && completeListener_)
        redirector->OnEvent3.RemoveListener(completeListener_);
}

void SpawningBehaviour::Spawn() {
    if (engine::Animator* a = animator.Get()) a->SetBool(spawnBool, true);
    // The two flags are independent: with this one on and setActiveAfterSpawnComplete off, the AI
    // stays off after the animation until other code activates it.
    if (deactivateAiOnSpawn)
        if (NorvoKit::AI::AIController* ai = aiController.Get()) ai->SetActivation(false);
}

void SpawningBehaviour::OnSpawnComplete() {
    // Cleared ahead of the checks below, so the animator leaves its spawn state whatever the run
    // is doing.
    if (engine::Animator* a = animator.Get()) a->SetBool(spawnBool, false);
    if (!setActiveAfterSpawnComplete) return;
    // No hub counts as a run in progress.
    LevelManager* hub = LevelManager::Instance.Get();
    // When the run stopped being active during the animation, the AI is left as it is and the
    // enemy does not start acting.
    if (hub && hub->GetRunState() != RunState::Active) return;
    if (NorvoKit::AI::AIController* ai = aiController.Get()) ai->SetActivation(true);
}

ENGINE_REGISTER(SpawningBehaviour) {
    using S = SpawningBehaviour;
    type.Name("SpawningBehaviour")
        .Base<engine::Component>()
        .Field("enemy", &S::enemy, "the enemy (its own when empty)")
        .Field("aiController", &S::aiController, "the AI held off while the spawn animation plays")
        .Field("animator", &S::animator, "the enemy's animator")
        .Field("animationClipEventRedirector", &S::animationClipEventRedirector, "raises event 3 at the animation's end")
        .Field("spawnBool", &S::spawnBool, "animator bool on while spawning")
        .Field("deactivateAiOnSpawn", &S::deactivateAiOnSpawn, "switch the AI off while the spawn animation plays")
        .Field("setActiveAfterSpawnComplete", &S::setActiveAfterSpawnComplete,
               "switch the AI on at the animation's end while the run is on")
        .Method("Spawn", &S::Spawn)
        .Method("OnSpawnComplete", &S::OnSpawnComplete);
}
