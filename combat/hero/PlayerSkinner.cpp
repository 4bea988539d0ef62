/*
 * Turns the generic player object into one chosen hero. LoadCharacter clears the rig holder, asks
 * ChooseHero for a roster entry, then passes it to ApplyNumbers for the motor, health and weapon
 * holder, and to BuildRig for the model and animation. A missing reference or property skips its
 * own step with the rest still applied, while having no hero at all ends the build. The order
 * inside BuildRig matters most, because the rig's parts have to leave the temporary rig root
 * before that root is destroyed.
 */
#include "combat/hero/PlayerSkinner.h"

#include <utility>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/fx/MaterialColors.h"
#include "engine/math/Mathf.h"
#include "engine/text/Format.h"

using engine::Transform;

void PlayerSkinner::Awake() { LoadCharacter(); }

// Tries the developer override, then the saved selection, then the first hero, and returns null
// only without a roster or without a hero at index 0. It can be const although it clears the
// override, because the override is static.
PlayableCharacter* PlayerSkinner::ChooseHero() const {
    PlayableCharactersContainer* roster = playableCharactersContainer.Get();
    if (!roster) {
        engine::Log::Error("PlayerSkinner has no hero roster; the player object keeps its generic form", this);
        return nullptr;
    }
    if (developerHeroOverride >= 0) {
        // The override is cleared before the lookup, so an index outside the roster is used up
        // too: with five heroes, an override of 7 resets to -1 and the saved selection decides.
        const int index = std::exchange(developerHeroOverride, -1);
        if (PlayableCharacter* hero = roster->GetCharacter(index)) return hero;
    }
    if (PlayableCharacter* hero = roster->GetSelectedCharacter()) return hero;
    PlayableCharacter* first = roster->GetCharacter(0);
    if (!first) {
        engine::Log::Error("PlayerSkinner: the hero roster is empty; the player object keeps its generic form", this);
        return nullptr;
    }
    // The saved number is logged as it stands, before the rounding GetSelectedCharacter applies,
    // so the warning shows the real stored value.
    const float selected = roster->selectedCharacterSF ? roster->selectedCharacterSF->GetValue() : 0.0f;
    engine::Log::Warning(engine::Format("PlayerSkinner: no hero at the selected index {0}; building the first hero, {1}",
                                        selected, first->Name()),
                         this);
    return first;
}

void PlayerSkinner::LoadCharacter() {
    // The weapon point goes directly under the player object first, so clearing the old rig
    // does not take it along.
    if (Transform* point = weaponHoldingPoint.Get()) point->SetParent(GetTransform(), true);
    if (Transform* holder = rigHolder.Get()) {
        // The list is copied because destroying children can change the holder's own list during
        // the loop.
        const std::vector<Transform*> oldParts = holder->Children();
        for (Transform* part : oldParts) engine::World::Current()->Destroy(part->GetGameObject());
    }
    PlayableCharacter* hero = ChooseHero();
    if (!hero) return;
    ApplyNumbers(*hero);
    BuildRig(*hero);
}

// Each number is looked up separately, so a hero lacking one property still gets the others, and
// the warning names the one that is absent.
void PlayerSkinner::ApplyNumbers(PlayableCharacter& hero) {
    auto missing = [&](const char* property) {
        engine::Log::Warning("PlayerSkinner: the hero " + hero.Name() + " has no \"" + property +
                                 "\" property; the player object keeps its own value",
                             this);
    };
    if (NorvoKit::PlayerMotor* m = motor.Get()) {
        if (NorvoKit::ScriptableFloat* speed = hero.GetMovementSpeed()) m->SetMovementSpeed(speed->GetValue());
        else missing(PlayableCharacter::kMovementSpeed);
    }
    if (HealthyTarget* health = playerHealthy.Get()) {
        // The maximum becomes a whole number with halves going to the even neighbour: 100.5 gives
        // 100 and 101.5 gives 102.
        if (NorvoKit::ScriptableFloat* max = hero.GetHealth()) health->SetMaxHealth(engine::Mathf::RoundHalfEven(max->GetValue()));
        else missing(PlayableCharacter::kHealth);
    }
    if (CharacterAttacker* attacker = characterAttacker.Get()) {
        attacker->SetWeapons(hero.GetWeaponTemplates());
        if (NorvoKit::ScriptableFloat* damage = hero.GetDamage()) attacker->SetBaseCharacterDamage(damage->GetValue());
        else missing(PlayableCharacter::kDamage);
    }
}

// Instantiates the rig under the holder, moves its children out, attaches the weapon and damage
// points to its anchors, hands its renderers to the health and discards the empty root. The
// animator is set up afterwards even when no model could be made.
void PlayerSkinner::BuildRig(PlayableCharacter& hero) {
    Transform* holder = rigHolder.Get();
    engine::Template* rig = hero.GetPlayableRig();
    bool hasReferences = false;
    float animationSpeed = 1;
    if (!holder || !rig) {
        engine::Log::Error("PlayerSkinner: " + (!holder ? std::string("no rig holder") : "the hero " + hero.Name() + " has no rig") +
                               "; the hero is built without a model",
                           this);
    } else if (engine::GameObject* instance = engine::Instantiate(rig, holder)) {
        Transform* root = instance->GetTransform();
        // The root is aligned with the holder before its parts move out; they keep their world
        // placement when reparented, so any offset left on the root would stay in the model.
        root->SetLocalPosition({0, 0, 0});
        root->SetLocalRotation(engine::Quaternion::Identity());
        // The rig's parts go directly under the holder, first part first, where the rig put them.
        const std::vector<Transform*> parts = root->Children();
        // The copied list is needed twice: reparenting empties the root's own child list during
        // this loop, and the renderer search below still has to find the parts.
        for (Transform* part : parts) part->SetParent(holder, true);
        if (PlayableCharacterReferences* references = instance->GetComponent<PlayableCharacterReferences>()) {
            hasReferences = true;
            animationSpeed = references->GetMovementSpeedAnimationMultiplier();
            // A missing point or anchor leaves the point where it was. Otherwise the point takes
            // the anchor's exact position and rotation, dropping whatever local offset it had
            // under its former parent.
            auto anchor = [](Transform* point, Transform* onto) {
                if (!point || !onto) return;
                point->SetParent(onto, false);
                point->SetLocalPosition({0, 0, 0});
                point->SetLocalRotation(engine::Quaternion::Identity());
            };
            anchor(weaponHoldingPoint.Get(), references->GetWeaponHoldingPoint());
            anchor(damagePoint.Get(), references->GetDamagePoint());
        }
        // The hero's own body flashes when hit: the health takes the rig's renderers in place of
        // the generic body's, before its own creation reads them.
        if (HealthyTarget* health = playerHealthy.Get()) {
            std::vector<engine::Handle<engine::MaterialColors>> renderers;
            for (Transform* part : parts) {
                std::vector<engine::MaterialColors*> found;
                part->GetGameObject()->GetComponentsInChildren<engine::MaterialColors>(found, true);
                for (engine::MaterialColors* mc : found) renderers.emplace_back(mc);
            }
            // A rig without such renderers leaves the health's existing list in place instead of
            // emptying it.
            if (!renderers.empty()) health->renderers = std::move(renderers);
        }
        // This comes last because the references component sits on this root and the parts were
        // its children; destroyed earlier, it would take them along.
        engine::World::Current()->Destroy(instance);
    }
    if (engine::Animator* a = animator.Get()) {
        a->SetRuntimeAnimatorController(hero.GetRuntimeAnimatorController());
        a->SetAvatar(hero.GetAvatar());
        // Rebinding follows the new controller and avatar and the parts' move under the holder, so
        // the animator links its curves to the new rig and not to the previous one.
        a->Rebind();
        // The parameter belongs to the controller installed above, so it is set after it. A rig
        // without references leaves the controller's own value.
        if (hasReferences) a->SetFloat(animatorMovementSpeedHash, animationSpeed);
    }
}

ENGINE_REGISTER(PlayableCharacterReferences) {
    using T = PlayableCharacterReferences;
    type.Name("PlayableCharacterReferences")
        .Base<engine::Component>()
        .Field("weaponHoldingPoint", &T::weaponHoldingPoint, "the point in the rig (a hand) that holds the weapon")
        .Field("damagePoint", &T::damagePoint, "the point in the rig where hits land")
        .Field("movementSpeedAnimationMultiplier", &T::movementSpeedAnimationMultiplier,
               "playback factor of the movement animations");
}

// The registered execution order is what lets the numbers and renderers arrive before the health
// and the other level components create themselves.
ENGINE_REGISTER(PlayerSkinner) {
    using T = PlayerSkinner;
    type.Name("PlayerSkinner")
        .Base<engine::Component>()
        .ExecutionOrder(PlayerSkinner::kExecutionOrder)
        .Field("playableCharactersContainer", &T::playableCharactersContainer, "the hero roster")
        .Field("rigHolder", &T::rigHolder, "parent of the hero's rig parts")
        .Field("animator", &T::animator, "the player object's animator")
        .Field("weaponHoldingPoint", &T::weaponHoldingPoint, "where weapons are made; moved into the hero's hand")
        .Field("damagePoint", &T::damagePoint, "where hits on the hero land; moved onto the rig's anchor")
        .Field("characterAttacker", &T::characterAttacker, "the weapon holder")
        .Field("motor", &T::motor, "the hero's motor")
        .Field("playerHealthy", &T::playerHealthy, "the hero's health")
        .Method("LoadCharacter", &T::LoadCharacter);
}
