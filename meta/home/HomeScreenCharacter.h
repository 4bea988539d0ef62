#pragma once
// HomeScreenCharacter and HomeScreenPet: a model standing on the home podium (a hero) or beside it
// (a pet). Every now and then, at a random moment inside `durationBetweenSpecialMoves` of game
// time, it plays one of its idle flourishes: "SpecialMoveIndex" takes a random flourish number and
// "SpecialMove" fires. `PlaySpawnAnimation` fires "Spawn" when the model appears. The two share
// their behaviour; the pet models call the pet one.

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "kit/core/Ranges.h"

class HomeScreenModel : public engine::Component {
public:
    engine::Handle<engine::Animator> animator;
    int specialMovesCount = 1;
    NorvoKit::FloatRange durationBetweenSpecialMoves{5, 10};
    int animatorSpecialMoveTrigger = engine::Animator::StringToHash("SpecialMove");
    int animatorSpecialMoveIndex = engine::Animator::StringToHash("SpecialMoveIndex");
    int animatorSpawn = engine::Animator::StringToHash("Spawn");
    float nextSpecialMoveTime = 0;  // game time of the next flourish

    void Awake() override;
    void Start() override;
    void Update() override;

    // Fires "Spawn" on the model's animator.
    void PlaySpawnAnimation();

private:
    void ScheduleNextSpecialMove();
};

class HomeScreenCharacter : public HomeScreenModel {};
class HomeScreenPet : public HomeScreenModel {};
