#include "combat/hero/CharacterAttacker.h"

#include "engine/data/Registry.h"

ENGINE_REGISTER(CharacterAttacker) { type.Name("CharacterAttacker").Base<engine::Component>(); }
