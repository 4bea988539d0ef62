#pragma once
// CharacterAttacker: the hero's weapon holder on the player object, which the level hub
// publishes. This is its first form; equipping and firing weapons builds on it.

#include "engine/core/Component.h"

class CharacterAttacker : public engine::Component {};
