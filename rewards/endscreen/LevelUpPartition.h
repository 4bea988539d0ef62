#pragma once
// LevelUpPartition: turns the run's kills (the timed director's count) into player experience at
// every showing of the end screen, and when that raises the player level shows the level-up screen
// until the player presses OK. The kill count is reset as it is spent, so a second showing after a
// revive adds only the kills made since.

#include "kit/core/ScriptableFloatsEquationLink.h"
#include "kit/ui/widgets/QButton.h"
#include "rewards/endscreen/AnimatedUIPartition.h"
#include "rewards/endscreen/LevelUpScreen.h"
#include "rewards/endscreen/PartitionParts.h"

class LevelUpPartition : public AnimatedUIPartition {
public:
    engine::Handle<engine::UIElementGroup> myUIEG;
    engine::Handle<ScriptableFloatsEquationLink> playerLvlLink;
    engine::Handle<LevelUpScreen> playerLevelUpScreen;
    engine::Handle<NorvoKit::UI::QButton> playerLevelScreenOkBTN;

    // Run-time.
    bool leveledUp = false;

    void OnDisable() override { ok_.Unbind(); }
    void Initialize() override;
    bool AreConditionsMet() override { return leveledUp; }
    // Adds the run's kills to the player's experience; notes whether the level rose.
    void UpdateExp();

protected:
    void OnPlayStarted() override;
    engine::Routine Playing() override;

private:
    void OnOk();
    endscreen::ButtonBinding ok_;
    bool okPressed_ = false;
};
