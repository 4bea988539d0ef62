/*
 * Runs the idle flourishes and the spawn animation of a pet's home model. Awake settles which
 * animator is used, Start draws the first flourish time, and Update fires once that time has
 * passed and draws another.
 */
#include "meta/home/HomeScreenPet.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "engine/time/Time.h"

void HomeScreenPet::Awake() {
    // An animator wired in the data wins; the search through the children runs just for an empty
    // handle.
    if (!animator) animator = engine::Handle<engine::Animator>(GetGameObject()->GetComponentInChildren<engine::Animator>(true));
}

void HomeScreenPet::Start() { ScheduleNext(); }

void HomeScreenPet::ScheduleNext() {
    // Counts from now, not from the missed moment: with the default 4 to 8, a flourish at 20 s
    // puts the next between 24 and 28 s.
    nextSpecialMoveTime = engine::Time::TimeSinceStart() +
                          engine::Random::Range(durationBetweenSpecialMoves.Min, durationBetweenSpecialMoves.Max);
}

void HomeScreenPet::Update() {
    if (specialMovesCount <= 0 || engine::Time::TimeSinceStart() <= nextSpecialMoveTime) return;
    if (engine::Animator* a = animator.Get()) {
        a->SetInteger(animatorSpecialMoveIndex, engine::Random::Range(0, specialMovesCount));
        a->SetTrigger(animatorSpecialMoveTrigger);
    }
    ScheduleNext();
}

void HomeScreenPet::PlaySpawnAnimation() {
    if (engine::Animator* a = animator.Get()) a->SetTrigger(animatorSpawn);
}

ENGINE_REGISTER(HomeScreenPet) {
    using T = HomeScreenPet;
    type.Name("HomeScreenPet")
        .Base<engine::Component>()
        .Field("animator", &T::animator, "the model's animator; found in the children when empty")
        .Field("specialMovesCount", &T::specialMovesCount, "flourish variants; 0 for none")
        .Field("durationBetweenSpecialMoves", &T::durationBetweenSpecialMoves, "seconds of game time between flourishes")
        .Method("PlaySpawnAnimation", &T::PlaySpawnAnimation);
}
