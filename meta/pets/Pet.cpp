/*
 * Runs the pets that accompany the hero through a level, from spawning them to driving their walk
 * and animation. Pet holds the state machine: a request goes through StartFollowingPlayer or
 * StartDoingPetAction, at once or after a delay, to EnterState, which calls the entry hook of the
 * new state, and Update then calls that state's tick. NavPet fills in the follow hooks with a
 * chase of the hero, and the loot collector and the booster build on those. The collector's
 * searches and its ticks share hasTarget_, targetLoot and skulls, which decide when it leaves the
 * hero and when it returns.
 */
#include "meta/pets/Pet.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/data/Resources.h"
#include "kit/pools/GlobalPools.h"
#include "level/run/LevelManager.h"
#include "meta/pets/PetsMeter.h"

// ---- Pet ----

void Pet::Awake() {
    if (NorvoKit::PlayerMotor* hero = LevelManager::PlayerMotor())
        playerScript = engine::Handle<::Player>(hero->GetGameObject()->GetComponent<::Player>());
    playerHealthy = engine::Handle<NorvoKit::Healthy>(LevelManager::PlayerHealthy());
}

// Asked of the level each time instead of being cached, so a hero that appears or goes later is
// noticed by the next tick.
engine::Transform* Pet::HeroTransform() const {
    NorvoKit::PlayerMotor* hero = LevelManager::PlayerMotor();
    return hero ? hero->GetTransform() : nullptr;
}

void Pet::Start() {
    if (LevelManager* hub = LevelManager::Instance.Get()) {
        // OnLevelHold and OnLevelUnhold are virtual, so these member pointers reach the overrides
        // in the derived pets.
        hub->OnLevelHold.AddListener(this, &Pet::OnLevelHold);
        hub->OnLevelUnhold.AddListener(this, &Pet::OnLevelUnhold);
        listenedHub_ = engine::Handle<engine::Component>(hub);
    }
    StartFollowingPlayer(0);
}

void Pet::OnDisable() {
    // The cast back holds because Start stores nothing but a LevelManager in listenedHub_.
    if (auto* hub = static_cast<LevelManager*>(listenedHub_.Get())) {
        hub->OnLevelHold.RemoveListener(this, &Pet::OnLevelHold);
        hub->OnLevelUnhold.RemoveListener(this, &Pet::OnLevelUnhold);
    }
    listenedHub_.Reset();
    // Routines end with their host; the marks would otherwise block the next requests.
    startFollowingPlayerEnum = {};
    startPetActionEnum = {};
}

void Pet::Update() {
    PetsMeterScope meter;
    if (!isEnabled) return;
    // Tested every frame, so the pet starts moving once a hero exists; the flag keeps the error to
    // a single line in the log.
    if (!HeroTransform()) {
        if (!noHeroLogged_) engine::Log::Error("Pet " + GetGameObject()->Name() + ": the level has no hero to follow; the pet stays still", this);
        noHeroLogged_ = true;
        return;
    }
    if (petState == PetState::DoPetAction) PetActionTick();
    else FollowPlayerTick();
}

// The pending mark of the state is cleared before its hook runs, so a later request for the same
// state is not mistaken for one still waiting.
void Pet::EnterState(PetState state) {
    petState = state;
    if (state == PetState::FollowPlayer) {
        startFollowingPlayerEnum = {};
        OnStartFollowingPlayer();
    } else {
        startPetActionEnum = {};
        OnStartDoingPetAction();
    }
}

// petState changes after the wait, so the old state's tick keeps running during the delay.
engine::Routine Pet::SwitchAfter(float delay, PetState state) {
    co_await engine::WaitForSeconds(delay);
    PetsMeterScope meter;
    EnterState(state);
}

// The latest kind of request wins: a waiting switch to the pet action is stopped first. A repeated
// request while one is waiting is dropped, so the delay does not start over and OnFollowPlayer
// fires once for it. The event marks the request, not the arrival in the state: with a delay of 1
// it fires a second before petState changes.
void Pet::StartFollowingPlayer(float delay) {
    if (startPetActionEnum.IsValid()) StopRoutine(startPetActionEnum);
    startPetActionEnum = {};
    if (startFollowingPlayerEnum.IsValid()) return;
    OnFollowPlayer.Invoke();
    if (delay <= 0) {
        EnterState(PetState::FollowPlayer);
        return;
    }
    // Marked before the start: a routine never suspends when its host cannot run it.
    startFollowingPlayerEnum = StartRoutine(SwitchAfter(delay, PetState::FollowPlayer));
}

// The mirror of StartFollowingPlayer: it cancels a waiting return to the hero and ignores a repeat
// of itself.
void Pet::StartDoingPetAction(float delay) {
    if (startFollowingPlayerEnum.IsValid()) StopRoutine(startFollowingPlayerEnum);
    startFollowingPlayerEnum = {};
    if (startPetActionEnum.IsValid()) return;
    OnDoPetAction.Invoke();
    if (delay <= 0) {
        EnterState(PetState::DoPetAction);
        return;
    }
    startPetActionEnum = StartRoutine(SwitchAfter(delay, PetState::DoPetAction));
}

void Pet::OnLevelHold() { isEnabled = false; }

// The entry hook runs again because the hold stopped the motor. PetActionTick does not restart a
// chase for a target it already has, so without this a collector would stand still with its loot
// in sight. The hooks are called directly, so OnFollowPlayer and OnDoPetAction do not fire.
void Pet::OnLevelUnhold() {
    if (petState == PetState::DoPetAction) OnStartDoingPetAction();
    else OnStartFollowingPlayer();
    isEnabled = true;
}

// ---- NavPet ----

void NavPet::Awake() {
    Pet::Awake();
    motor = engine::Handle<NorvoKit::NavCharacterMotor>(GetComponent<NorvoKit::NavCharacterMotor>());
    if (!motor) engine::Log::Error("Pet " + GetGameObject()->Name() + " has no NavCharacterMotor; it cannot walk", this);
}

void NavPet::RefreshMovementSpeed() {
    NorvoKit::NavCharacterMotor* m = motor.Get();
    NorvoKit::PlayerMotor* hero = LevelManager::PlayerMotor();
    if (!m || !hero) return;
    // With petMovementSpeedRatio 0.25, a hero speed of 3 gives 2.75, and 0.1 gives 0 instead of a
    // negative speed. The value is a snapshot: the follow tick does not refresh it.
    m->SetMovementSpeed(std::max(0.0f, hero->GetCurrentMovementSpeed() - petMovementSpeedRatio));
}

void NavPet::OnStartFollowingPlayer() {
    NorvoKit::NavCharacterMotor* m = motor.Get();
    engine::Transform* hero = HeroTransform();
    if (!m || !hero) return;
    RefreshMovementSpeed();
    // The agent brakes a little inside the pet's stopping distance: braking at exactly that distance
    // it would halt just outside it, and the follow step would never see it arrive and stop.
    if (engine::NavMeshAgent* a = m->Agent()) a->stoppingDistance = playerStoppingDistance * kAgentStopShare;
    m->ChaseTarget(hero);
}

void NavPet::FollowPlayerTick() {
    NorvoKit::NavCharacterMotor* m = motor.Get();
    engine::Transform* hero = HeroTransform();
    engine::NavMeshAgent* a = m ? m->Agent() : nullptr;
    if (!a || !hero) return;
    if (m->IsChasing()) {
        // While a path is still being computed, the remaining distance says nothing yet about the
        // new route, so arrival is not judged then.
        if (!a->PathPending() && a->RemainingDistance() < playerStoppingDistance) m->Stop(true);
    } else {
        // Standing: the distance to the hero along the ground.
        engine::Vector3 d = hero->Position() - GetTransform()->Position();
        // Height is left out: a hero 0.3 away on the ground but 2 higher counts as 0.3 away,
        // within the default follow distance of 0.5, and the pet stays put.
        d.y = 0;
        if (d.Magnitude() > playerFollowDistance) m->ChaseTarget(hero);
    }
}

void NavPet::OnLevelHold() {
    Pet::OnLevelHold();
    // The pet stands still while the level is held; the unhold starts its state again.
    if (NorvoKit::NavCharacterMotor* m = motor.Get()) m->Stop(true);
}

// ---- PetLootCollector ----

void PetLootCollector::Awake() {
    NavPet::Awake();
    lootCollector = engine::Handle<LootCollector>(GetComponent<LootCollector>());
    skulls.reserve(64);
    // One flag per entry of collectableIds, matched by index. FindNewTarget checks the size before
    // using a flag, in case the list has grown since.
    unknownPoolLogged_.assign(collectableIds.size(), false);
}

void PetLootCollector::OnStartDoingPetAction() {
    NorvoKit::NavCharacterMotor* m = motor.Get();
    if (!m) return;
    if (engine::NavMeshAgent* a = m->Agent()) a->stoppingDistance = collectDistance;
    m->SetMovementSpeed(petActionMovementSpeed);
    // Emptying the candidates makes the next FindNewTarget gather afresh instead of working
    // through a list from an earlier action. targetLoot is kept, as it is where the pet goes now.
    skulls.clear();
    // Head for the target found while following (the follow step may have turned back to the hero).
    if (engine::Collider* target = targetLoot.Get()) m->ChaseTarget(target->GetTransform());
}

// The search runs later through Invoke, so a target usually shows up here on a following tick: a
// tick at 0 s books a search for 0.2 s, and the first tick after it sees hasTarget_ and switches
// state without delay.
void PetLootCollector::FollowPlayerTick() {
    NavPet::FollowPlayerTick();
    StartFindingNewTarget();
    if (hasTarget_) StartDoingPetAction(0);
}

void PetLootCollector::StartFindingNewTarget() {
    // The string is the name under which the registration below exposes the method; a rename has
    // to change both. The IsInvoking test stops ticks that come faster than every 0.2 s from
    // piling up searches.
    if (!IsInvoking("FindNewTarget")) Invoke("FindNewTarget", 0.2f);
}

// Two steps: refill skulls if it is empty, then target its first entry. While candidates remain,
// no pool is searched, so loot dropped meanwhile waits until the list runs out. With no pools or
// no lying loot it returns without touching hasTarget_, which callers read as the result.
void PetLootCollector::FindNewTarget() {
    PetsMeterScope meter;
    if (skulls.empty()) {
        GlobalPools* pools = GlobalPools::Instance.Get();
        for (size_t i = 0; pools && i < collectableIds.size(); ++i) {
            NorvoKit::DynamicPool<engine::Collider>* pool = pools->GetLootPool(collectableIds[i]);
            if (!pool) {
                if (i < unknownPoolLogged_.size() && !unknownPoolLogged_[i])
                    engine::Log::Error("Pet " + GetGameObject()->Name() + ": no loot pool \"" + collectableIds[i] +
                                           "\"; the pet fetches nothing from it",
                                       this);
                if (i < unknownPoolLogged_.size()) unknownPoolLogged_[i] = true;
                continue;
            }
            // A pool named twice is gathered once; a pool lists each of its units once and no unit
            // belongs to two pools, so the gathered list has no repeats.
            if (std::find(collectableIds.begin(), collectableIds.begin() + static_cast<std::ptrdiff_t>(i), collectableIds[i]) !=
                collectableIds.begin() + static_cast<std::ptrdiff_t>(i))
                continue;
            for (const auto& unit : pool->GetAllTakenUnits()) {
                engine::Collider* c = unit.Get();
                // Taken units also include ones that are inactive or off the loot layer, which are
                // not there to fetch. PetActionTick applies the same test to drop a target.
                if (!c || !c->GetGameObject()->ActiveInHierarchy() || c->GetGameObject()->Layer() != kLootLayer) continue;
                skulls.push_back(unit);
            }
        }
    }
    if (skulls.empty()) return;
    // The first candidate is not the nearest one: loot from an earlier id in collectableIds comes
    // before loot from a later id, however far away it lies.
    targetLoot = skulls.front();
    hasTarget_ = true;
    NorvoKit::NavCharacterMotor* m = motor.Get();
    if (engine::Collider* t = targetLoot.Get(); m && t) m->ChaseTarget(t->GetTransform());
}

// Waits for the current target to be picked up, then moves on. When a fresh search finds nothing
// either, it asks for the follow state; this repeats on each tick, but StartFollowingPlayer
// ignores the repeats while the delay runs.
void PetLootCollector::PetActionTick() {
    NorvoKit::NavCharacterMotor* m = motor.Get();
    if (!hasTarget_) {
        if (m) m->StopChasing();
        FindNewTarget();
        if (!hasTarget_) StartFollowingPlayer(followPlayerDelay);
        return;
    }
    engine::Collider* t = targetLoot.Get();
    // Picked up (by this pet, the hero or another pet) or gone: on to the next candidate.
    if (!t || t->GetGameObject()->Layer() != kLootLayer || !t->GetGameObject()->ActiveInHierarchy()) {
        // Stopped before FindNewTarget, which may start a chase of the next target; stopping
        // afterwards would cancel that chase.
        if (m) m->StopChasing();
        const engine::Handle<engine::Collider> gone = targetLoot;
        skulls.erase(std::remove(skulls.begin(), skulls.end(), gone), skulls.end());
        targetLoot.Reset();
        hasTarget_ = false;
        // The next candidate may be gone already, and is then dropped on the following tick. With
        // A, B and C listed and B taken while the pet ran to A, the target goes from A to B, then
        // a tick later to C.
        FindNewTarget();
    }
}

void PetLootCollector::OnLevelHold() {
    NavPet::OnLevelHold();
    // Standing still is not enough for a held level: the pet's own collector could still draw in
    // loot within its reach.
    if (LootCollector* c = lootCollector.Get()) c->SetDetectionState(false);
}

void PetLootCollector::OnLevelUnhold() {
    NavPet::OnLevelUnhold();
    if (LootCollector* c = lootCollector.Get()) c->SetDetectionState(true);
}

// ---- PetMovementBooster ----

void PetMovementBooster::OnStartFollowingPlayer() {
    NavPet::OnStartFollowingPlayer();
    // The factor is set, not multiplied in, so several follow starts leave it at 1.15 instead of
    // stacking.
    if (NorvoKit::ScriptableFloat* sf = playerMovementMultiplierSF.Get()) sf->Set(movementMultiplierFactor, false);
    if (!electricVFX.empty())
        if (engine::GameObject* spark = electricVFX[0].Get()) spark->GetTransform()->SetLocalPosition({0, 0.4f, 0});
    // The list is read by position, spark first and aura second; a shorter list or an empty entry
    // just skips that effect.
    if (electricVFX.size() > 1)
        if (engine::GameObject* aura = electricVFX[1].Get(); aura && HeroTransform()) {
            // The aura becomes a child of the hero and moves with it from then on, not with the
            // pet.
            aura->GetTransform()->SetParent(HeroTransform(), false);
            aura->GetTransform()->SetLocalPosition({0, 0.25f, 0});
        }
    // The base call worked out the speed before the multiplier was set, so it is read from the
    // hero once more.
    RefreshMovementSpeed();
}

// ---- PetAnimator ----

void PetAnimator::Awake() {
    animator = engine::Handle<engine::Animator>(GetComponent<engine::Animator>());
    if (!pet) pet = engine::Handle<Pet>(GetGameObject()->GetComponentInParent<Pet>());
    if (Pet* p = pet.Get()) {
        navMotor = engine::Handle<NorvoKit::NavCharacterMotor>(p->GetGameObject()->GetComponent<NorvoKit::NavCharacterMotor>());
        // Cached once, so later changes to the pet's speed fields do not alter the animation's
        // scale.
        maxSpeed = p->GetMaxSpeed();
    }
}

void PetAnimator::OnEnable() {
    if (Pet* p = pet.Get()) {
        p->OnFollowPlayer.AddListener(this, &PetAnimator::OnFollowPlayer);
        p->OnDoPetAction.AddListener(this, &PetAnimator::OnDoPetAction);
        // Remembers which pet was subscribed to, so OnDisable unsubscribes from that one even if
        // the pet field has been changed since.
        listened_ = pet;
    }
}

void PetAnimator::OnDisable() {
    if (Pet* p = listened_.Get()) {
        p->OnFollowPlayer.RemoveListener(this, &PetAnimator::OnFollowPlayer);
        p->OnDoPetAction.RemoveListener(this, &PetAnimator::OnDoPetAction);
    }
    listened_.Reset();
}

void PetAnimator::Update() {
    PetsMeterScope meter;
    static const int kMovementSpeed = engine::Animator::StringToHash("MovementSpeed");
    NorvoKit::NavCharacterMotor* m = navMotor.Get();
    engine::NavMeshAgent* a = m ? m->Agent() : nullptr;
    // At the default top speed of 3, walking at 1.5 gives 0.5. Without an agent or a positive top
    // speed the result is 0, which also avoids a division by zero.
    normalizedMovementSpeed = (a && maxSpeed > 0) ? a->Velocity().Magnitude() / maxSpeed : 0;
    if (engine::Animator* anim = animator.Get()) anim->SetFloat(kMovementSpeed, normalizedMovementSpeed);
}

// ---- PetsSpawner ----

void PetsSpawner::Start() {
    PetsContainer* roster = petsContainer.Get();
    if (!roster) {
        engine::Log::Error("PetsSpawner: no pets container; no pet joins the level", this);
        return;
    }
    for (const auto& h : roster->GetPets()) {
        PetData* pet = h.Get();
        // Empty roster entries and pets not owned are passed over silently; an owned pet without a
        // template is logged, and the loop goes on to the next.
        if (!pet || !pet->IsUnlocked()) continue;
        engine::Template* t = pet->GetInLevelTemplate();
        if (!t) {
            engine::Log::Error(pet->Describe() + ": the pet has no level template; it does not join the level", pet);
            continue;
        }
        if (engine::GameObject* go = engine::Instantiate(t)) spawned.emplace_back(go);
    }
}

ENGINE_REGISTER(Pet) {
    using T = Pet;
    // The numbers repeat the values of PetState in the header and have to change together with
    // them.
    engine::Registry::DefineEnum<PetState>("PetState", {{"FollowPlayer", 0}, {"DoPetAction", 1}});
    type.Name("Pet")
        .Base<engine::Component>()
        .Field("followPlayerDelay", &T::followPlayerDelay, "seconds before returning to the hero after a pet action")
        .Field("playerStoppingDistance", &T::playerStoppingDistance, "stops this close to the hero")
        .Field("playerFollowDistance", &T::playerFollowDistance, "walks again once farther than this")
        .Field("followPlayerSpeed", &T::followPlayerSpeed, "top following speed, for the animation's scale")
        .Field("petActionMovementSpeed", &T::petActionMovementSpeed, "walking speed during a pet action")
        .Field("petMovementSpeedRatio", &T::petMovementSpeedRatio, "taken off the hero's speed while following")
        .Event("OnFollowPlayer", &T::OnFollowPlayer)
        .Event("OnDoPetAction", &T::OnDoPetAction)
        .Field("isSelected", &T::isSelected, "not read");
}

ENGINE_REGISTER(NavPet) { type.Name("NavPet").Base<Pet>(); }

ENGINE_REGISTER(PetLootCollector) {
    using T = PetLootCollector;
    type.Name("PetLootCollector")
        .Base<NavPet>()
        .Field("collectDistance", &T::collectDistance, "stops this close to the loot it runs to")
        .Field("collectableIds", &T::collectableIds, "loot pool ids it fetches from, in search order")
        .Method("FindNewTarget", &T::FindNewTarget);
}

ENGINE_REGISTER(PetMovementBooster) {
    using T = PetMovementBooster;
    type.Name("PetMovementBooster")
        .Base<NavPet>()
        .Field("playerMovementMultiplierSF", &T::playerMovementMultiplierSF, "the hero's movement multiplier")
        .Field("movementMultiplierFactor", &T::movementMultiplierFactor, "the value it sets at each follow start")
        .Field("electricVFX", &T::electricVFX, "the pet's spark and the aura put on the hero");
}

ENGINE_REGISTER(PetAnimator) {
    using T = PetAnimator;
    type.Name("PetAnimator")
        .Base<engine::Component>()
        .Field("pet", &T::pet, "the pet; found in the parents when empty")
        .Field("playerFollowMoveAnimationSpeed", &T::playerFollowMoveAnimationSpeed, "not read")
        .Field("movementBlendDamper", &T::movementBlendDamper, "not read")
        .Field("movementBlendDelta", &T::movementBlendDelta, "not read");
}

ENGINE_REGISTER(PetsSpawner) {
    type.Name("PetsSpawner").Base<engine::Component>().Field("petsContainer", &PetsSpawner::petsContainer, "the pet roster");
}
