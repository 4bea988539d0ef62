#include "level/enemies/Enemy.h"

#include "engine/data/Registry.h"

ENGINE_REGISTER(Enemy) { type.Name("Enemy").Base<engine::Component>(); }
