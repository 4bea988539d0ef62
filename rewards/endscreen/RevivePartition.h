#pragma once
// RevivePartition: after a loss with a revive left, the end screen offers it for a rewarded ad
// ("revive_loseScreen"). Testing the partition takes the revive from the level hub, so offering it
// spends it whether or not the player accepts. A watched ad restores the opened level, revives the
// hero and closes the screen (the run goes on); declining concludes the run and lets the screen go
// on; a failed, closed or missing ad only gives the buttons back. The offer waits for the player:
// it never completes by itself, and no tap skips it, whatever `unskippable` says, since a skipped
// offer would leave the revive spent and the run never concluded.

#include "engine/ui/RectTransform.h"
#include "kit/tween/RectToRect.h"
#include "kit/ui/widgets/QButton.h"
#include "rewards/endscreen/AnimatedUIPartition.h"
#include "rewards/endscreen/PartitionParts.h"

class LevelEndScreenNew;
class PlayerReviver;

class RevivePartition : public AnimatedUIPartition {
public:
    static constexpr const char* kPlacement = "revive_loseScreen";

    engine::Handle<engine::UIElementGroup> myUIEG;
    engine::Handle<engine::UIElement> noThanksUIE;
    float noThanksDelay = 2;
    engine::Handle<LevelEndScreenNew> levelEndScreen;
    engine::Handle<NorvoKit::UI::QButton> reviveBTN;
    engine::Handle<NorvoKit::UI::QButton> skipBTN;
    engine::Handle<NorvoKit::UI::RectToRect> bannerRTR;
    engine::Handle<engine::RectTransform> bannerPlacement;
    float bannerMovementDuration = 1;

    // Run-time: the hero's reviver, taken at every showing.
    engine::Handle<PlayerReviver> reviver;

    void OnEnable() override;
    void OnDisable() override;
    void Initialize() override;
    // A loss, and the hub grants a revive (taking it).
    bool AreConditionsMet() override;
    // The offer waits for the player's choice: taps never skip it.
    void Skip() override {}

    // Buttons.
    void RequestRevive();
    void NoThanks();
    // Ad callbacks.
    void Revive();
    void OnReviveRVFailed();

protected:
    void OnPlayStarted() override;
    void OnCompleted() override;
    void FastForward() override;
    engine::Routine Playing() override;

private:
    endscreen::ButtonBinding revive_, skip_;
};
