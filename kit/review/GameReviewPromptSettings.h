#pragma once
// GameReviewPromptSettings: the kit's store-review module, authored in "Norvo Settings": whether
// the prompt runs and at which level the player is asked for a review.

#include <string>

#include "kit/core/SettingsModule.h"

namespace NorvoKit::ReviewPrompt {

class GameReviewPromptSettings : public SettingsModule {
public:
    bool Enabled = true;
    // The review level; 0 or less means none (callers may still fetch and show).
    int Level = 0;
    // Fetch the review information when the review level starts, so the prompt is ready at its end.
    bool GetReviewInfoOnLevelStart = true;

    int Order() const override { return 6; }
    std::string GetName() const override { return "Game Review Prompt"; }
    std::string GetDescription() const override { return "Displays a review prompt for users to rate your game."; }
};

}  // namespace NorvoKit::ReviewPrompt
