#pragma once
// AwardsManager: the level's card service. At the level's first frame it initialises every card of
// its categories and files each card that can be offered in an available list (ordinary cards) or
// a high-priority list, per category and across all categories; cards that stop being offerable
// move to the unavailable lists. It draws the cards a level-up offers (high-priority cards first,
// then one category after another so an offer mixes categories), and applies a taken card with its
// sound, effect and the run's upgrades count.
//
// Cards are process-lived assets while the manager lives as long as its scene: every listener it
// puts on a card is taken off again when it is disabled, so a later scene never calls into it.
// The lists hold the cards by pointer; data assets live as long as the resource store.

#include <map>
#include <string>
#include <vector>

#include "combat/health/Healthy.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/fx/ParticleSystem.h"
#include "kit/audio/SFXClip.h"
#include "kit/core/ScriptableFloat.h"
#include "rewards/awards/Award.h"
#include "rewards/awards/AwardsCategory.h"

class AwardsManager : public engine::Component {
public:
    struct AwardsLists {
        std::vector<Award*> availableList;
        std::vector<Award*> highPriorityAvailableList;
        std::vector<Award*> unavailableList;
    };
    // Where a card sits: its index in the manager-wide list and in its category's list of the
    // kind it currently sits in (-1 until it is filed).
    struct AwardPlacement {
        int indexInAllList = -1;
        int indexInCategoryList = -1;
    };

    engine::Handle<NorvoKit::ScriptableFloat> upgradesCountSF;
    std::vector<engine::Handle<AwardsCategory>> categories;
    NorvoKit::SFXClip rewardSFX;
    engine::Handle<engine::ParticleSystem> upgradeVFX;
    bool debugLogs = false;
    engine::Event<std::vector<Award*>> OnAwardsPicked;
    engine::Event<> OnReward;

    // Declared for designers; nothing reads them.
    bool activeUpgradeScreen = false;
    int upgradeRequests = 0;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // Initialises and files every card of the categories; runs at the first frame.
    void Init();
    // Draws up to awardsCount cards for a level-up offer; raises OnAwardsPicked when any was drawn.
    void DisplayRandomAwards(int awardsCount);
    // Applies a taken card: sound, effect, the card's reward, the upgrades count, OnReward when
    // notify, and the card leaves the lists once its charges are gone.
    void Reward(Award* award, bool notify);
    // The category's ordinary available cards whose cap condition holds. The scratch list: valid
    // until the next draw or query.
    const std::vector<Award*>& GetAvailableAwardsList(const std::string& categoryID);
    // Draws up to awardsCount distinct cards from the manager-wide available list (no cap test)
    // and raises OnAwardsPicked, even with none; nothing when the player is dead.
    void PickAnyRandomAwards(int awardsCount);
    // The same from one category's ordinary available list.
    void GetCategoryRandomAwards(int awardsCount, const std::string& categoryID);
    // As GetCategoryRandomAwards without raising; the scratch list, valid until the next draw.
    const std::vector<Award*>& GetCategoryRandomAwardsList(int awardsCount, const std::string& categoryID);
    // Every category's cards, category after category.
    std::vector<Award*> GetAllAwards() const;
    // Writes the upgrades count to the log at error level (a debugging aid).
    void GetCount();

    void OnAwardEnabled(Award* award);
    void OnAwardDisabled(Award* award);
    void OnAwardBecameAvailable(Award* award);
    void OnAwardBecameUnavailable(Award* award);

    // Read access for screens and tests.
    const AwardsLists& AllAwards() const { return allAwards; }
    const AwardsLists* CategoryLists(const std::string& categoryID) const;
    AwardPlacement PlacementOf(const Award* award) const;
    bool IsInitialized() const { return initialized_; }

    NorvoKit::Healthy* playerHealthy() const { return playerHealthy_.Get(); }

private:
    bool PlayerIsDead() const;
    void BindCard(Award* award);
    void BindAvailability(Award* award);
    void UnbindAvailability(Award* award);
    void UnbindAll();
    void RefreshPlacements(AwardsLists& lists);
    void Log(const std::string& text) const;
    AwardsLists* ListsOf(const Award* award);
    // Draws up to n distinct cards of `from` into tempPickedAwards.
    void DrawDistinct(const std::vector<Award*>& from, int n);

    struct CardListeners {
        Award* award = nullptr;
        engine::ListenerId enabled = 0, disabled = 0, available = 0, unavailable = 0;
    };
    CardListeners& ListenersOf(Award* award);

    engine::Handle<NorvoKit::Healthy> playerHealthy_;
    std::map<const Award*, AwardPlacement> awardPlacementsDic;
    std::map<std::string, AwardsLists> categorizedAwards;
    std::map<std::string, AwardsCategory*> categoriesLookup;
    AwardsLists allAwards;
    std::vector<std::vector<Award*>> tempAvailableAwardsPerCategory;
    std::vector<Award*> tempAvailableAwardsToPick;
    std::vector<Award*> tempPickedAwards;
    std::vector<CardListeners> listeners_;
    bool initialized_ = false;
};
