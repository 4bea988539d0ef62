/*
 * Looks up the hero's animator and hand sockets in the current world and checks combo counts for
 * the throwing weapons. The functions keep no state, so each call searches afresh and callers hold
 * the results in handles.
 */
#include "combat/weapons/ThrowingArms.h"

#include "combat/hero/Player.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace throwing {

engine::Animator* HeroAnimator() {
    Player* player = engine::World::Current()->FindObjectOfType<Player>();
    return player ? player->GetAnimator() : nullptr;
}

bool FindHandSockets(const std::string& weaponName, engine::Handle<engine::Transform>& right,
                     engine::Handle<engine::Transform>& left) {
    engine::World* world = engine::World::Current();
    engine::GameObject* r = world->FindWithTag(kRightHandTag);
    engine::GameObject* l = world->FindWithTag(kLeftHandTag);
    // Both handles are written even when a hand is missing, so a caller can use the one that was
    // found; the return value tells whether the pair is complete.
    right = engine::Handle<engine::Transform>(r ? r->GetTransform() : nullptr);
    left = engine::Handle<engine::Transform>(l ? l->GetTransform() : nullptr);
    if (!r) engine::Log::Error(weaponName + ": the hero's rig has no object tagged \"" + kRightHandTag + "\".");
    if (!l) engine::Log::Error(weaponName + ": the hero's rig has no object tagged \"" + kLeftHandTag + "\".");
    return r && l;
}

int CheckedComboCount(const std::string& weaponName, int count) {
    if (count >= 1) return count;
    engine::Log::Error(weaponName + ": comboAttacks is " + std::to_string(count) +
                       "; a combo needs at least one step, it plays one.");
    return 1;
}

}  // namespace throwing
