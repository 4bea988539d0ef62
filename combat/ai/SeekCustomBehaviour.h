#pragma once
// Seek: looks around the enemy for the first object of the given physics layers and notes it on
// a blackboard, then completes. It scans in its physics-step tick, at most once per checkRate
// seconds of game time, so its update method is PerPhysicsStep or Both.

#include <cstdint>

#include "combat/ai/Blackboard.h"
#include "combat/ai/CharacterBehaviour.h"

namespace engine {
class Collider;
}

namespace NorvoKit::AI {

class SeekCustomBehaviour : public CharacterCustomBehaviour {
public:
    SeekCustomBehaviour() { updateMethod = UpdateMethod::PerPhysicsStep; }
    float checkRate = 0.25f;          // seconds between scans
    uint32_t detectionLayers = 0;     // physics layer mask
    float detectionRange = 5;
    Plate plate;                      // where the found object is noted
    float remainingTimeToCheck = 0;   // game time of the next scan

    void Execute() override;
    void FixedTick() override;
    const char* BehaviourName() const override { return "SeekCustomBehaviour"; }

private:
    engine::Collider* colliders[1] = {nullptr};  // the scan's buffer; valid during the scan only
};

// Removes a plate from the blackboard and completes at once.
class PlateRemoverCustomBehaviour : public CharacterCustomBehaviour {
public:
    Plate plate;

    void Execute() override;
    const char* BehaviourName() const override { return "PlateRemoverCustomBehaviour"; }
};

}  // namespace NorvoKit::AI
