#pragma once
// Enemy: the component every enemy and boss carries. This is its first form: the health's back
// link points at it; the enemies' behaviour (registry, freeze, loot) builds on it.

#include "engine/core/Component.h"

class Enemy : public engine::Component {};
