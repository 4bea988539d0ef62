// The awards manager: its lists follow the cards' events step by step, its draws mix categories
// and put high-priority cards first, the cap test keeps capped cards out of level-up offers, and a
// dead hero gets neither an offer nor a reward.

#include <gtest/gtest.h>

#include <set>

#include "tests/game/rewards/awards/AwardsFixture.h"

namespace {

class AwardsManagerTest : public awardstest::AwardsTest {
protected:
    // Records every draw the manager announces.
    void Record(AwardsManager* manager) {
        manager->OnAwardsPicked.AddListener([this](std::vector<Award*> cards) { draws.push_back(Names(cards)); });
    }
    static std::string CategoryOf(const std::string& card) { return card.substr(0, 1); }
    std::vector<std::vector<std::string>> draws;
};

using Strings = std::vector<std::string>;

}  // namespace

TEST_F(AwardsManagerTest, TheListsFollowEnablingAvailabilityAndRewardsWithTheirPlacements) {
    WriteCard("A");
    WriteCard("B", R"("highPriority": true, "maxUsageCount": -1)");
    WriteCard("C", R"("enabledByDefault": false)");
    WriteCard("D", R"("canUnmeetConditions": true, "conditions": [{"Type": "Run/Gate", "Operation": "Equals", "Value": 2}])");
    WriteCard("W1");
    WriteCard("W2");
    WriteCategory("Stats", {"A", "B", "C", "D"});
    WriteCategory("Weapons", {"W1", "W2"});
    AwardsManager* m = PlaceAwards({"Stats", "Weapons"});
    ASSERT_TRUE(m && m->IsInitialized());
    const AwardsManager::AwardsLists& all = m->AllAwards();
    const AwardsManager::AwardsLists& stats = *m->CategoryLists("Stats");
    auto check = [&](const char* step, Strings statsAvailable, Strings statsUnavailable, Strings allAvailable, Strings allUnavailable) {
        SCOPED_TRACE(step);
        EXPECT_EQ(Names(stats.availableList), statsAvailable);
        EXPECT_EQ(Names(stats.unavailableList), statsUnavailable);
        EXPECT_EQ(Names(all.availableList), allAvailable);
        EXPECT_EQ(Names(all.unavailableList), allUnavailable);
        EXPECT_EQ(Names(stats.highPriorityAvailableList), Strings{"B"});
        EXPECT_EQ(Names(all.highPriorityAvailableList), Strings{"B"});
        // Every filed card's placement points at itself in both lists of its kind.
        for (const Award* card : m->GetAllAwards()) {
            const AwardsManager::AwardPlacement p = m->PlacementOf(card);
            const AwardsManager::AwardsLists& cat = *m->CategoryLists(card->GetCategory()->GetID());
            for (auto [mine, theirs] : {std::pair{&all.availableList, &cat.availableList},
                                        std::pair{&all.unavailableList, &cat.unavailableList},
                                        std::pair{&all.highPriorityAvailableList, &cat.highPriorityAvailableList}}) {
                auto at = std::find(mine->begin(), mine->end(), card);
                if (at == mine->end()) continue;
                EXPECT_EQ(p.indexInAllList, at - mine->begin()) << card->Name();
                EXPECT_EQ(p.indexInCategoryList, std::find(theirs->begin(), theirs->end(), card) - theirs->begin()) << card->Name();
            }
        }
    };
    check("start: the disabled card and the one whose condition fails sit in no list", {"A"}, {}, {"A", "W1", "W2"}, {});
    Run("Gate")->Set(2);
    check("the condition holds", {"A", "D"}, {}, {"A", "W1", "W2", "D"}, {});
    Run("Gate")->Set(0);
    check("it fails again", {"A"}, {"D"}, {"A", "W1", "W2"}, {"D"});
    Loaded("C")->SetEnabled(true);
    check("enabled later, no conditions", {"A", "C"}, {"D"}, {"A", "W1", "W2", "C"}, {"D"});
    m->Reward(Loaded("A"), true);
    check("the last charge taken", {"C"}, {"D", "A"}, {"W1", "W2", "C"}, {"D", "A"});
    Loaded("C")->SetEnabled(false);
    check("disabled", {}, {"D", "A", "C"}, {"W1", "W2"}, {"D", "A", "C"});
    Run("Gate")->Set(2);
    check("available once more", {"D"}, {"A", "C"}, {"W1", "W2", "D"}, {"A", "C"});
    m->Reward(Loaded("B"), false);
    check("an unlimited card stays", {"D"}, {"A", "C"}, {"W1", "W2", "D"}, {"A", "C"});
    EXPECT_EQ(Run("Upgrades")->GetValue(), 2);
}

TEST_F(AwardsManagerTest, ADrawTakesOneCardPerCategoryBeforeASecondFromAny) {
    struct Case {
        std::vector<std::pair<std::string, int>> categories;
        int count;
    } cases[] = {{{{"X", 3}, {"Y", 1}}, 4}, {{{"P", 2}, {"Q", 2}, {"R", 2}}, 3}};
    for (const Case& c : cases) {
        std::vector<std::string> ids;
        for (auto& [id, n] : c.categories) {
            std::vector<std::string> cards;
            for (int i = 0; i < n; ++i) {
                cards.push_back(id + std::to_string(i));
                WriteCard(cards.back(), R"("maxUsageCount": -1)");
            }
            WriteCategory(id, cards);
            ids.push_back(id);
        }
        AwardsManager* m = PlaceAwards(ids);
        draws.clear();
        Record(m);
        std::set<std::string> seen;
        for (int round = 0; round < 30; ++round) m->DisplayRandomAwards(c.count);
        ASSERT_EQ(draws.size(), 30u);
        for (const Strings& draw : draws) {
            ASSERT_EQ(static_cast<int>(draw.size()), c.count);
            std::set<std::string> distinct(draw.begin(), draw.end());
            EXPECT_EQ(distinct.size(), draw.size());
            std::set<std::string> firstCycle;
            for (size_t i = 0; i < std::min(draw.size(), c.categories.size()); ++i) firstCycle.insert(CategoryOf(draw[i]));
            EXPECT_EQ(firstCycle.size(), std::min(draw.size(), c.categories.size())) << "one category per draw of a cycle";
            seen.insert(draw.begin(), draw.end());
        }
        EXPECT_EQ(static_cast<int>(seen.size()), [&] {
            int total = 0;
            for (auto& entry : c.categories) total += entry.second;
            return total;
        }()) << "every card comes up";
        engine::World::Current()->Destroy(AwardsObject());
        rt.Frames(1);
    }
}

TEST_F(AwardsManagerTest, HighPriorityCardsComeFirstButNeverMakeAnOfferAlone) {
    WriteCard("H1", R"("highPriority": true)");
    WriteCard("H2", R"("highPriority": true)");
    std::vector<std::string> stats = {"H1", "H2"};
    for (int i = 0; i < 5; ++i) {
        stats.push_back("S" + std::to_string(i));
        WriteCard(stats.back());
    }
    WriteCategory("Stats", stats);
    AwardsManager* m = PlaceAwards({"Stats"});
    Record(m);
    m->DisplayRandomAwards(4);
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].size(), 4u);
    EXPECT_EQ(draws[0][0], "H1");
    EXPECT_EQ(draws[0][1], "H2");
    EXPECT_EQ(CategoryOf(draws[0][2]), "S");
    EXPECT_EQ(CategoryOf(draws[0][3]), "S");

    // With every ordinary card taken, the high-priority cards make no offer of their own.
    for (int i = 0; i < 5; ++i) m->Reward(Loaded("S" + std::to_string(i)), false);
    draws.clear();
    m->DisplayRandomAwards(4);
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(Names(m->AllAwards().highPriorityAvailableList), (Strings{"H1", "H2"}));
}

TEST_F(AwardsManagerTest, CappedCardsLeaveLevelUpOffersButNotTheOtherDraws) {
    WriteCard("Free");
    WriteCard("Capped", R"("capCounterSF": "Run/Cap")");
    WriteCard("Uncapped", R"("capCounterSF": "Run/Uncapped")");
    WriteCategory("Stats", {"Free", "Capped", "Uncapped"});
    AwardsManager* m = PlaceAwards({"Stats"});
    Record(m);
    m->DisplayRandomAwards(4);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(std::set<std::string>(draws[0].begin(), draws[0].end()), (std::set<std::string>{"Free", "Capped"}))
        << "a counter without a cap keeps its cards out";
    Run("Cap")->Set(2);
    EXPECT_EQ(Names(m->GetAvailableAwardsList("Stats")), Strings{"Free"});
    draws.clear();
    m->DisplayRandomAwards(4);
    EXPECT_EQ(draws, std::vector<Strings>{{"Free"}});
    draws.clear();
    m->PickAnyRandomAwards(5);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].size(), 3u) << "the simple draws skip the cap test";
    EXPECT_EQ(m->GetCategoryRandomAwardsList(5, "Stats").size(), 3u);
    EXPECT_TRUE(m->GetAvailableAwardsList("Nothing").empty());
}

TEST_F(AwardsManagerTest, ARewardCountsTheUpgradeAndNotifiesOnlyWhenAsked) {
    WriteCard("Card", R"("maxUsageCount": 3)");
    WriteCategory("Stats", {"Card"});
    AwardsManager* m = PlaceAwards({"Stats"});
    int notified = 0;
    m->OnReward.AddListener([&] { ++notified; });
    m->Reward(Loaded("Card"), true);
    m->Reward(Loaded("Card"), false);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(Run("Upgrades")->GetValue(), 2);
    EXPECT_EQ(Run("Target")->GetValue(), 2);
    EXPECT_EQ(Names(m->AllAwards().availableList), Strings{"Card"}) << "a charge is left";
}

TEST_F(AwardsManagerTest, ADeadHeroGetsNoOfferAndNoReward) {
    WriteCard("Card");
    WriteCategory("Stats", {"Card"});
    NorvoKit::Healthy* hero = PlaceHero();
    AwardsManager* m = PlaceAwards({"Stats"});
    Record(m);
    int notified = 0;
    m->OnReward.AddListener([&] { ++notified; });
    hero->TakeDamage(1000, false, false);
    ASSERT_TRUE(hero->IsDead());
    m->DisplayRandomAwards(4);
    m->PickAnyRandomAwards(4);
    m->Reward(Loaded("Card"), true);
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(Run("Target")->GetValue(), 0);
    EXPECT_EQ(Run("Upgrades")->GetValue(), 0);
}

TEST_F(AwardsManagerTest, ASecondSceneHearsNothingFromTheCardsTheFirstOneListenedTo) {
    WriteCard("Card", R"("enabledByDefault": false, "canUnmeetConditions": true,
                         "conditions": [{"Type": "Run/Gate", "Operation": "Equals", "Value": 1}])");
    WriteCategory("Stats", {"Card"});
    AwardsManager* first = PlaceAwards({"Stats"});
    ASSERT_NE(first, nullptr);
    engine::World::Current()->Destroy(AwardsObject());
    rt.Frames(1);
    Award* card = Loaded("Card");
    EXPECT_EQ(card->OnEnabled.ListenerCount(), 0u);
    EXPECT_EQ(card->OnDisabled.ListenerCount(), 0u);
    AwardsManager* second = PlaceAwards({"Stats"});
    card->SetEnabled(true);
    Run("Gate")->Set(1);
    EXPECT_EQ(Names(second->AllAwards().availableList), Strings{"Card"});
    EXPECT_EQ(card->OnBecameAvailable.ListenerCount(), 1u);
    EXPECT_EQ(Run("Gate")->OnChange.ListenerCount(), 1u);
}
