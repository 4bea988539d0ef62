#include "rewards/endscreen/AnimatedUIPartition.h"

#include "engine/data/Registry.h"

void AnimatedUIPartition::Play(bool immediateEnd, Callback callback) {
    onComplete = std::move(callback);
    OnPlayStarted();
    if (immediateEnd) {
        FastForward();
        return;
    }
    Stop();
    playingEnum = StartRoutine(Playing());
}

void AnimatedUIPartition::Skip() {
    if (unskippable || freezeSkips || skipped) return;
    skipped = true;
    Stop();
    FastForward();
    isPlaying = false;
    if (completeOnSkipping) {
        if (onComplete) onComplete();
        OnCompleted();
    }
}

void AnimatedUIPartition::Complete() {
    // A copy: the callback may start the next partition, which never replaces this one's, but a
    // host restarting its showing from inside it may.
    if (Callback callback = onComplete) callback();
    OnCompleted();
}

void AnimatedUIPartition::Stop() {
    if (playingEnum.IsValid()) StopRoutine(playingEnum);
    playingEnum = {};
}

engine::Routine AnimatedUIPartition::Playing() { co_return; }

ENGINE_REGISTER(AnimatedUIPartition) {
    using T = AnimatedUIPartition;
    type.Name("AnimatedUIPartition")
        .Base<engine::Component>()
        .Field("unskippable", &T::unskippable, "a tap never skips this partition")
        .Field("completeOnSkipping", &T::completeOnSkipping, "a skip also completes the partition")
        .Method("Skip", &T::Skip)
        .Method("Complete", &T::Complete)
        .Method("Stop", &T::Stop);
}
