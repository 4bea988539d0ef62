#include "combat/hero/Player.h"

#include "engine/data/Registry.h"

ENGINE_REGISTER(Player) { type.Name("Player").Base<engine::Component>(); }
