#pragma once
// The end screen's closing partitions: ContinuePartition shows the button back to the home scene;
// CrossPromoPartition shows the ad service's cross-promotion view while ads are on;
// ReviewPromptPartition asks for a store review after a long run (or one the flame thrower took
// part in). The last two complete as they start, so the screen moves on in the same frame.

#include "kit/ui/widgets/QButton.h"
#include "rewards/endscreen/AnimatedUIPartition.h"
#include "rewards/endscreen/PartitionParts.h"
#include "secondary/area/FlameThrower.h"

class LevelEndScreenNew;

class ContinuePartition : public AnimatedUIPartition {
public:
    engine::Handle<LevelEndScreenNew> levelEndScreen;
    engine::Handle<engine::UIElement> myUIE;
    engine::Handle<NorvoKit::UI::QButton> continueBTN;

    void OnEnable() override;
    void OnDisable() override;
    void Initialize() override;
    // Button: back to the home scene.
    void Continue();

protected:
    void OnPlayStarted() override;
    void FastForward() override;
    engine::Routine Playing() override;

private:
    endscreen::ButtonBinding continue_;
};

class CrossPromoPartition : public AnimatedUIPartition {
public:
    // The ad service allows interstitials (the no-ads flag is off).
    bool AreConditionsMet() override;
    void ContainerClosed() override;

protected:
    void OnPlayStarted() override;
};

class ReviewPromptPartition : public AnimatedUIPartition {
public:
    float showAfterSurvivalTime = 300;
    // Run-time: the scene's flame thrower robot, found at each showing (null without one).
    engine::Handle<FlameThrower> flameThrower;

    void Initialize() override;
    bool AreConditionsMet() override;

protected:
    void OnPlayStarted() override;
};
