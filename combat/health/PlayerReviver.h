#pragma once
// PlayerReviver: brings the hero back when the player takes the end screen's revive offer. The
// animator returns to its default pose, the hero is immune (with the shield and the timer bar)
// for a few seconds under its own id, so an immunity held under another id still runs to its own
// end, and the health respawns full, which revives the motor and the rest of the hero. It can
// revive any number of times; how many a run allows is the level hub's business.

#include "combat/health/Healthy.h"
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"

class PlayerReviver : public engine::Component {
public:
    // Seconds of immunity after a revive.
    float immunityDuration = 5;
    engine::Handle<engine::Animator> characterAnimator;

    // Run-time state: the health on the same object, found at creation.
    engine::Handle<NorvoKit::Healthy> playerHealthy;

    static constexpr const char* kImmunityId = "PlayerReviver";

    void Awake() override;
    // Resets the pose, grants the immunity, then respawns the health.
    void Revive();
};
