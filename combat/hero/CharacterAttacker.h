#pragma once
// CharacterAttacker: the hero's weapon holder on the player object, which the level hub
// publishes. The hero builder hands it the selected hero's weapon templates and base damage at
// creation; equipping and firing weapons builds on it.

#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Resources.h"

class CharacterAttacker : public engine::Component {
public:
    std::vector<engine::Handle<engine::Template>> weapons;  // the hero's weapon templates, set by the hero builder
    float baseCharacterDamage = 0;                          // the hero's "Damage" value, set by the hero builder

    void SetWeapons(const std::vector<engine::Handle<engine::Template>>& templates) { weapons = templates; }
    void SetBaseCharacterDamage(float damage) { baseCharacterDamage = damage; }
};
