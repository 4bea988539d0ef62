#pragma once
// LevelEndScreenNew: the end screen of a level, built of partitions (AnimatedUIPartition). It opens
// on the progression service's level completed, failed and quit events, initialises and tests
// every listed partition before any plays (so each test sees the state every earlier
// initialisation left, such as the run's kills already turned into player experience), then plays
// the shown ones in order, moving on in the frame a partition completes. A tap skips the playing
// partition (one partition per tap); the Z key skips every playing one in developer builds. The
// screen stays open after the last partition until one closes it (revive, continue, next hero) or
// the scene goes. A new level event while showing starts the showing again with fresh tests.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/BlurredBackdrop.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/panels/UIElement.h"
#include "rewards/endscreen/AnimatedUIPartition.h"

class LevelEndScreenNew : public engine::Component {
public:
    // Every partition of the screen, in play order.
    std::vector<engine::Handle<AnimatedUIPartition>> partitions;
    engine::Handle<engine::UIElementGroup> myUIEG;
    engine::Handle<engine::CanvasGroup> screenCanvasGroup;
    engine::Handle<engine::BlurredBackdrop> blurImage;
    // Kept for the designers' layout; the showing does not wait on them.
    float showWinScreenDelay = 1;
    float showLoseScreenDelay = 1;
    float showQuitScreenDelay = 1;

    // Run-time state.
    std::vector<engine::Handle<AnimatedUIPartition>> displayedPartitions;
    engine::Handle<engine::BlurredBackdropSource> blurSource;
    engine::RoutineHandle showingEnum;
    engine::Handle<AnimatedUIPartition> currentlyPlayingPartition;

    void OnEnable() override;
    void OnDisable() override;
    // The developer skip key.
    void Update() override;

    // Opens the screen (the three level events call it).
    void Show();
    // Stops the showing, tells every shown partition the screen closes and hides the screen.
    void Close();
    // Takes the current blurred-backdrop source.
    void UpdateTranslucentSource();
    bool IsShowing() const { return showingEnum.IsValid(); }

private:
    engine::Routine Showing();
    // A press of the primary pointer, or a touch that began, in this frame.
    static bool TapThisFrame();
    engine::ListenerId completed_ = 0, failed_ = 0, quit_ = 0, blur_ = 0;
    int64_t lastSkipFrame_ = -1;
};
