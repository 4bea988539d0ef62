#pragma once
// What the weapons thrown by the hero's own arms (knives, shuriken) share: the hero's animator,
// the hand sockets its rig tags, and the combo step they cycle through the animator integer
// "Attack Index".

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"

namespace throwing {

inline constexpr const char* kRightHandTag = "RightHandSocket";
inline constexpr const char* kLeftHandTag = "LeftHandSocket";

// The animator of the scene's hero (its Player), or null.
engine::Animator* HeroAnimator();
// The scene objects tagged as the hero's hands; a missing one is logged with the weapon's name.
// True when both were found.
bool FindHandSockets(const std::string& weaponName, engine::Handle<engine::Transform>& right,
                     engine::Handle<engine::Transform>& left);
// A combo of `count` steps checked at load: fewer than one step is logged and taken as one.
int CheckedComboCount(const std::string& weaponName, int count);

}  // namespace throwing
