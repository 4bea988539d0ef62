#pragma once
// Player: the hero's own component on the player object, which the level hub publishes. This is
// its first form: the level hub finds it beside the hero's motor; the hero's behaviour (weapons,
// level-ups, win and death handling) builds on it.

#include "engine/core/Component.h"

class Player : public engine::Component {};
