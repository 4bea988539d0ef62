#include "combat/hero/CharacterAttacker.h"

#include "engine/data/Registry.h"

ENGINE_REGISTER(CharacterAttacker) {
    type.Name("CharacterAttacker")
        .Base<engine::Component>()
        .Field("weapons", &CharacterAttacker::weapons, "the hero's weapon templates, set by the hero builder")
        .Field("baseCharacterDamage", &CharacterAttacker::baseCharacterDamage, "the hero's damage, set by the hero builder");
}
