/*
 * Plays random idle flourishes on a home model at random intervals of game time. Start draws the
 * first moment, Update waits for it, fires the animator and draws the next, so nextSpecialMoveTime
 * is the only state that carries over between frames. PlaySpawnAnimation stands apart from this
 * timer and does not shift it.
 */
#include "meta/home/HomeScreenCharacter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "engine/time/Time.h"

void HomeScreenModel::Awake() {
    // A model without a wired animator uses the one on its own object.
    if (!animator) animator = GetComponent<engine::Animator>();
}

// Without this first draw nextSpecialMoveTime would still be 0 and a flourish would fire in the
// first update.
void HomeScreenModel::Start() { ScheduleNextSpecialMove(); }

void HomeScreenModel::Update() {
    if (specialMovesCount <= 0 || engine::Time::TimeSinceStart() <= nextSpecialMoveTime) return;
    if (engine::Animator* a = animator.Get()) {
        // The index is set before the trigger, so a transition fired by the trigger already sees
        // the new pick.
        a->SetInteger(animatorSpecialMoveIndex, engine::Random::Range(0, specialMovesCount));
        a->SetTrigger(animatorSpecialMoveTrigger);
    }
    // Runs even without an animator, so a model lacking one waits a full interval again.
    ScheduleNextSpecialMove();
}

void HomeScreenModel::PlaySpawnAnimation() {
    if (engine::Animator* a = animator.Get()) a->SetTrigger(animatorSpawn);
}

// With the default range 5 to 10, a call at 12 s gives a moment between 17 and 22 s.
void HomeScreenModel::ScheduleNextSpecialMove() {
    nextSpecialMoveTime = engine::Time::TimeSinceStart() +
                          engine::Random::Range(durationBetweenSpecialMoves.Min, durationBetweenSpecialMoves.Max);
}

ENGINE_REGISTER(HomeScreenModel) {
    using T = HomeScreenModel;
    type.Name("HomeScreenModel")
        .Base<engine::Component>()
        .Field("animator", &T::animator, "the model's animator (its own object's when unset)")
        .Field("specialMovesCount", &T::specialMovesCount, "how many idle flourishes the animator knows; 0: none")
        .Field("durationBetweenSpecialMoves", &T::durationBetweenSpecialMoves, "game seconds between two flourishes")
        .Field("nextSpecialMoveTime", &T::nextSpecialMoveTime, "run time: game time of the next flourish")
        .Method("PlaySpawnAnimation", &T::PlaySpawnAnimation);
}

ENGINE_REGISTER(HomeScreenCharacter) { type.Name("HomeScreenCharacter").Base<HomeScreenModel>(); }
ENGINE_REGISTER(HomeScreenPet) { type.Name("HomeScreenPet").Base<HomeScreenModel>(); }
