#pragma once
// AnimatedUIPartition: one section of the end screen (the run-state banner, the revive offer, the
// survived time, the collected items, the player level-up, the next hero or weapon, the continue
// button...). The end screen asks each partition whether it applies to the run that just ended and
// plays the shown ones one after the other; this base is the contract between the two.
//
// A showing goes: Initialize, AreConditionsMet (for every partition before any plays), then
// Play(false, onComplete) in turn. A partition ends itself through Complete; one that waits for the
// player (the revive offer, the continue button) completes through its own buttons or a skip. A tap
// calls Skip: unless the partition is unskippable, its skips are frozen or it was already skipped,
// the play routine stops, FastForward shows the end state and, with completeOnSkipping, the
// partition completes. isPlaying is set and cleared by the partitions' own routines.

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/panels/UIElement.h"

class AnimatedUIPartition : public engine::Component {
public:
    using Callback = std::function<void()>;

    // Designer settings.
    bool unskippable = false;
    bool completeOnSkipping = true;

    // Run-time state.
    bool isPlaying = false;
    bool skipped = false;
    bool freezeSkips = false;

    // Prepares the partition for this showing; base does nothing.
    virtual void Initialize() {}
    // A tap while the partition plays.
    virtual void Skip();
    // Whether the partition shows in this showing; base true.
    virtual bool AreConditionsMet() { return true; }
    // The screen is closing; base does nothing.
    virtual void ContainerClosed() {}

    // The host's entry: stores the callback, runs OnPlayStarted, then either fast-forwards
    // (immediateEnd: no routine and no completion) or starts the play routine afresh.
    void Play(bool immediateEnd, Callback onComplete);
    // The partition has finished: the host's callback, then OnCompleted.
    void Complete();
    // Stops the play routine.
    void Stop();
    bool IsPlaying() const { return isPlaying; }

protected:
    // Base clears `skipped`; overrides call the base first.
    virtual void OnPlayStarted() { skipped = false; }
    virtual void OnCompleted() {}
    // Shows the partition's end state at once; base does nothing.
    virtual void FastForward() {}
    // The play routine; the base routine ends at once.
    virtual engine::Routine Playing();

    engine::RoutineHandle playingEnum;
    Callback onComplete;
};
