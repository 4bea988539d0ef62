#pragma once
// LevelUpScreen: the player level-up screen: the new level with a turning glow, and the rewards
// of the levels reached listed as icon-and-amount slots. HandleRewardsAt grants a reached level's
// rewards: the entries listed for that level, or beyond the last listed level the recurring
// rewards, growing by their increase per level. Rewards of one saved number add up in one slot for
// the scene's life.
//
// PlayerLevelUpRewarder is the wiring that makes level-ups pay: it follows the player level's add
// event and calls HandleRewardsAt once for each level gained, so the rewards are granted and listed
// before the end screen's level-up partition shows the screen.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/FloatChange.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/ui/widgets/IconTextSlot.h"

class LevelUpScreen : public engine::Component {
public:
    struct LevelReward {
        std::string Icon;  // sprite name
        FloatChange Reward;
    };
    struct LevelRewards {
        int Level = 0;
        std::vector<LevelReward> Rewards;
    };
    struct RecurringLevelReward {
        std::string Icon;
        FloatChange Reward;
        int IncreasePerLevel = 0;
    };

    static constexpr float kGlowDegreesPerSecond = 10;

    engine::Handle<NorvoKit::ScriptableFloat> levelSF;
    engine::Handle<engine::UIElementGroup> uieg;
    engine::Handle<engine::Text> levelTxt;
    engine::Handle<engine::Transform> glowGO;
    engine::Handle<engine::Transform> rewardsScroller;
    engine::Handle<engine::Transform> rewardsScrollerContent;
    engine::Handle<IconTextSlot> slotTemplate;
    std::vector<LevelRewards> specificLevelRewards;  // ascending levels
    std::vector<RecurringLevelReward> recurringLevelRewards;

    // Run-time.
    int lastSpecifiedLevel = 0;
    std::vector<std::pair<engine::Handle<NorvoKit::ScriptableFloat>, engine::Handle<IconTextSlot>>> slotsLookup;
    std::vector<engine::Handle<IconTextSlot>> slots;

    void Awake() override;
    void Start() override;
    // Turns the glow (scaled time).
    void Update() override;

    // Shows the screen with the current level (the argument is not used).
    void Show(int prevLevel);
    void Hide();
    void UpdateLevelTextToCurrentLevel();
    // Grants and lists the rewards of a reached level.
    void HandleRewardsAt(int lvl);

private:
    void Grant(const std::string& icon, NorvoKit::ScriptableFloat* number, float amount);
};

class PlayerLevelUpRewarder : public engine::Component {
public:
    engine::Handle<NorvoKit::ScriptableFloat> levelSF;
    engine::Handle<LevelUpScreen> levelUpScreen;

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnLevelAdded(int addition);
    engine::ListenerId listener_ = 0;
};
