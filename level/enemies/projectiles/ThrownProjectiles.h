#pragma once
// ThrownProjectiles: the copies the ranged custom attack lobs, kept per template between throws.
// A throw takes a kept copy of its template (switched off when its last drop ended) or, when none
// is free, makes a new one; the drop gives it back when it lands or is cut off. A copy is a scene
// object of the level, so a scene change takes the kept ones with it and the next throw makes a
// new one. Per run: `Runtime::GetService<ThrownProjectiles>()`.

#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector.h"
#include "engine/runtime/Runtime.h"

namespace engine {
class GameObject;
class Template;
}  // namespace engine

class ThrownProjectiles : public engine::RuntimeService {
public:
    explicit ThrownProjectiles(engine::Runtime&) {}

    // A copy of `projectile` at `position` with no rotation, switched on: a kept one when one is
    // free, else a new one (null when the template builds nothing).
    engine::GameObject* Take(const engine::Template* projectile, engine::Vector3 position);
    // Switches a copy that Take gave off and keeps it for the next throw of its template; any other
    // object is destroyed, as a throw's own copy always was. Nothing during the world's teardown.
    void Give(engine::GameObject* copy);

    // Copies kept for that template (switched off, alive), for tests.
    int KeptOf(const engine::Template* projectile) const;

private:
    struct Kind {
        engine::Handle<engine::Template> projectile;
        std::vector<engine::Handle<engine::GameObject>> kept;
    };
    struct Thrown {
        engine::Handle<engine::GameObject> copy;
        size_t kind = 0;
    };
    Kind& KindOf(const engine::Template* projectile);

    std::vector<Kind> kinds_;
    std::vector<Thrown> thrown_;  // copies taken and not given back
};
