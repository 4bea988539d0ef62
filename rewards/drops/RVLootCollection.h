#pragma once
// The rewarded collect-all offers: when much loot lies uncollected, a button offers to fly every
// lying unit to the hero for a rewarded ad.
//
// RVLootCollection checks every `checkInterval` s (game time) how many units of the auto-collected
// kinds and of `nonAutoCollectedLootIds` lie on the ground; with at least `minLootOnGround` it
// shows its button for `displayDuration` s (recounted every 0.5 s, hidden below
// `hidingLootCount`), then waits `cooldown` s before checking again. Placement "collect_all_loot".
//
// RVSkullsCollection shows its button in the pause before a wave when at least
// `minSkullsOnGround` skulls (normal and red) lie around, with a bar over the wave's start delay,
// and hides it when the wave starts or the skulls drop below `hidingSkullsCount`. Placement
// "collect_all_skulls".
//
// Both gather only units lying collectible (loot layer 7) into lists of their own, reused between
// counts: a unit flying to the hero is neither counted nor handed out again, and the pools' own
// lists are never touched. The lists are gathered afresh when the reward comes, since the magnet
// may have taken units while the ad played. Only the reward callback is given to the ad service,
// so a failed or closed ad leaves the offer up.

#include <string>
#include <vector>

#include "combat/hero/Player.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/ui/widgets/QButton.h"
#include "rewards/loot/LootData.h"

namespace CollectAll {
// Appends the units of `poolId` lying collectible now to `out` (not cleared here).
void GatherLying(const std::string& poolId, std::vector<engine::Handle<engine::Collider>>& out);
// The offer's element: on the button's object, else on the offer's own.
engine::UIElement* FindElement(engine::Component* self, engine::Component* button);
}  // namespace CollectAll

class RVLootCollection : public engine::Component {
public:
    static constexpr const char* kPlacement = "collect_all_loot";
    static constexpr float kRecountInterval = 0.5f;

    int minLootOnGround = 0;
    int hidingLootCount = 10;
    float displayDuration = 20;
    float cooldown = 60;
    float checkInterval = 10;
    engine::Handle<NorvoKit::UI::QButton> rvBtn;
    engine::Handle<engine::Text> lootCountTxt;
    engine::Handle<engine::Slider> progressBar;
    std::vector<std::string> nonAutoCollectedLootIds{"skulls"};

    // Run-time state.
    engine::Handle<engine::UIElement> btnUIE;
    std::vector<engine::Handle<engine::Collider>> lootOnGround;
    std::vector<LootData*> lootData;
    engine::Handle<Player> playerClass;
    float cooldownTimer = 0, progressTimer = 0, updateTimer = 0;

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void Update() override;

    void ShowAd();
    void ShowBtn();
    void HideBtn();
    void OnRVSuccess();
    void OnRVFailed() { HideBtn(); }
    engine::UIElement* GetBtnUIE() const { return btnUIE.Get(); }
    // The units gathered at the last count.
    size_t LootCount() const { return lootOnGround.size(); }
    // Gathers into the existing list and shows the button when the count reaches the minimum.
    void StartShowCounts();

private:
    void Gather();
    engine::Routine Recount();
    engine::Routine ShowCounts();
    void WriteCount();
    engine::ListenerId clickListener_ = 0;
};

class RVSkullsCollection : public engine::Component {
public:
    static constexpr const char* kPlacement = "collect_all_skulls";
    static constexpr float kRecountInterval = 0.5f;

    int minSkullsOnGround = 0;
    int hidingSkullsCount = 10;
    engine::Handle<NorvoKit::UI::QButton> rvBtn;
    std::string skullsPoolId = "skulls";
    std::string redSkullsPoolId = "redSkulls";
    engine::Handle<engine::Text> skullsCountTxt;
    engine::Handle<engine::Text> redSkullsCountTxt;
    engine::Handle<engine::Slider> progressBar;

    // Run-time state.
    engine::Handle<engine::UIElement> btnUIE;
    std::vector<engine::Handle<engine::Collider>> skullsOnGround;
    std::vector<engine::Handle<engine::Collider>> redSkullsOnGround;
    engine::Handle<LootData> skullsLootData, redSkullsLootData;
    engine::Handle<Player> playerClass;
    float progressTimer = 0, progressDuration = 0, updateTimer = 0;

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void Update() override;

    void OnWaveStartedTimer(int waveNumber, float delay);
    void OnWaveCompletedTimer(int waveNumber);
    void ShowAd();
    void ShowBtn();
    void HideBtn();
    void OnRVSuccess();
    void OnRVFailed() { HideBtn(); }
    engine::UIElement* GetBtnUIE() const { return btnUIE.Get(); }
    size_t SkullsCount() const { return skullsOnGround.size() + redSkullsOnGround.size(); }

private:
    void Gather();
    engine::Routine Showing();
    engine::Routine Recount();
    void WriteCounts();
    engine::Handle<engine::Component> director_;
    engine::ListenerId clickListener_ = 0, startedListener_ = 0, completedListener_ = 0;
};
