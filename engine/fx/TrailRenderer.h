#pragma once
// TrailRenderer: the fading ribbon behind a moving object (a missile's smoke, a dash streak),
// wrapping TrailData in `trail`. Each frame after Update it records its object's position while
// emitting. The trail is toggled with its object: enabling starts a fresh trail emitting as
// authored, disabling stops it and wipes it, so a pooled bullet reused elsewhere does not
// draw a streak across the arena.

#include "engine/core/Component.h"
#include "engine/fx/TrailData.h"

namespace engine {

class TrailRenderer : public Component {
public:
    TrailData trail;

    // Records the object's position after the frame's moves (FxService calls it).
    void Record(float deltaTime);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool authoredEmitting_ = true;
};

}  // namespace engine
