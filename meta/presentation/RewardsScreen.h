#pragma once
// RewardsScreen: the home popup that hands the player queued reward batches one at a time. A
// batch is a list of currency amounts; batches wait in a first-in, first-out queue kept in the
// preferences store, so rewards queued before the game closed are offered after the next launch.
// When a scene that is not a level loads, the screen shows the first batch as item slots; Claim
// adds every amount to its currency, flies each from its slot to the currency's bar, waits for
// every flight, hides, and half a second later shows the next batch, if any. A batch leaves the
// queue (and the store) when its claim starts, with its amounts already added, so closing the
// game during the flights loses nothing.
//
// Saved data is read as data from outside: an award naming no listed currency, or a target that
// is no currency, is dropped with an error (a batch left empty is dropped), and a batch with more
// awards than there are slots is split into batches the slots can show, when it is registered
// and when it is loaded.

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/FloatChange.h"
#include "kit/ui/widgets/QButton.h"
#include "meta/items/Currency.h"
#include "meta/items/ItemSlot.h"

class RewardsScreen : public engine::Component {
public:
    struct RewardsBatch {
        std::vector<FloatChange> awards;
    };

    static constexpr const char* kCountKey = "Rewards_Batches_Count";
    static constexpr float kNextBatchPause = 0.5f;

    std::vector<engine::Handle<Currency>> currencies;
    engine::Handle<engine::UIElementGroup> screenUIEG;
    std::vector<engine::Handle<ItemSlot>> awardSlots;
    engine::Handle<NorvoKit::UI::QButton> claimBtn;
    std::unordered_map<std::string, Currency*> currenciesDic;
    std::deque<RewardsBatch> rewardsBatches;
    std::vector<RewardsBatch> batches_TEST;
    static engine::Handle<RewardsScreen> Instance;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Queues a copy of the awards (split to the slots when longer) and saves the queue.
    void RegisterBatch(const std::vector<FloatChange>& awards);
    // Shows the first waiting batch; nothing with an empty queue.
    void ShowScreen();
    void HideScreen();
    // The claim button.
    void ClaimAwards();
    void Load();
    void Save() const;
    // Designer hooks: queue every test batch; show the screen.
    void RegisterNewBatch_TEST();
    void ShowScreen_TEST() { ShowScreen(); }
    bool IsClaiming() const { return claiming_.IsValid(); }

private:
    void OnSceneLoaded(engine::Scene scene);
    engine::Routine Claiming();
    // Appends the awards as one or more batches of at most the slot count, dropping bad ones.
    void Enqueue(std::vector<FloatChange> awards);
    size_t SlotCount() const;
    engine::ListenerId sceneListener_ = 0;
    engine::RoutineHandle claiming_;
};
