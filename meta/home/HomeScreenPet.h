#pragma once
// HomeScreenPet: a pet's home model plays a random idle flourish now and then ("SpecialMove" with
// "SpecialMoveIndex") and its spawn animation ("Spawn") when the pet shop shows it.

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "kit/core/Ranges.h"

class HomeScreenPet : public engine::Component {
public:
    engine::Handle<engine::Animator> animator;
    int specialMovesCount = 1;
    NorvoKit::FloatRange durationBetweenSpecialMoves{4, 8};
    int animatorSpecialMoveTrigger = engine::Animator::StringToHash("SpecialMove");
    int animatorSpecialMoveIndex = engine::Animator::StringToHash("SpecialMoveIndex");
    int animatorSpawn = engine::Animator::StringToHash("Spawn");
    float nextSpecialMoveTime = 0;

    void Awake() override;
    void Start() override;
    void Update() override;
    // Fires "Spawn".
    void PlaySpawnAnimation();

private:
    void ScheduleNext();
};
