// Consumable areas: the drain rate table and cadence, a short purse, progress kept across a
// restart, level-ups with their events up to the maximum, walking, the post-ad lock, the random
// table, an idle area; and the fill animator's blend, coalesced steps and bar.

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/ShapeRenderer.h"
#include "meta/areas/ConsumableAreaAnimator.h"
#include "tests/game/run/LevelFixture.h"

namespace {

using engine::PlayerPrefs;

// Builds a small level from JSON with a hero and one shrine, runs it frame by frame and checks
// what the area takes, saves and announces. A test stores its starting values first, then calls
// Open, which reads them and fills the area, coins, gems and levelSF pointers that the checks
// share. Frame counts are set against the area's rates and waits at 60 frames a second. Moving the
// hero's transform takes it in or out, which the area notices only once physics has stepped.
class ConsumableAreaTest : public gametest::LevelTest {
protected:
    // Wipes stored values first, since they would carry over from an earlier test. Tables name an
    // asset by its path (Test/Coins), while Saved needs its id (AreaCoins). The level defaults to
    // 1, so a test that saves none starts there.
    ConsumableAreaTest() {
        PlayerPrefs::DeleteAll();
        rt.WriteResource("Test/Coins.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "id": "AreaCoins"})");
        rt.WriteResource("Test/Gems.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "id": "AreaGems"})");
        rt.WriteResource("Test/ShrineLevel.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "id": "ShrineLevel", "defaultValue": 1})");
    }
    // Saved values the next Open starts from (opening a level reloads every asset).
    static void Saved(const std::string& id, float value) { PlayerPrefs::SetFloat(id + "_VALUE", value); }

    // The hero at `heroAt` (x) and a shrine at the origin with `areaFields` and `extra` components.
    void Open(const std::string& areaFields, float heroAt = 0, const std::string& extra = "", bool hero = true) {
        // areaFields lands inside the ConsumableArea object and extra after its closing brace, so
        // each must be empty or begin with a comma. The trigger's radius is 3 and the hero's 0.4:
        // a hero at x = 10 starts outside, one at 0 inside.
        std::string objects = std::string(gametest::kCameraRig) + "," + gametest::kHudCanvas + "," + HubObject();
        if (hero)
            objects += R"(,{"name": "Hero", "layer": 8, "position": [)" + std::to_string(heroAt) + R"(, 0, 0], "components": [
              {"type": "Engine.Rigidbody", "useGravity": false}, {"type": "Engine.SphereCollider", "radius": 0.4},
              {"type": "NorvoKit.PlayerMotor", "movementSpeed": 5}, {"type": "Player"}, {"type": "CharacterAttacker"},
              {"type": "HealthyTarget", "maxHealth": 100, "flashOnDamage": false}]})";
        objects += R"(,{"name": "Shrine", "components": [{"type": "Engine.SphereCollider", "radius": 3, "isTrigger": true},
            {"type": "ConsumableArea", "id": "Shrine", "level": "Test/ShrineLevel")" + areaFields + "}" + extra + R"(],
            "children": [{"name": "Frame", "components": [{"type": "Engine.ShapeRenderer", "shape": "Ring", "radius": 3}]},
                         {"name": "Bar", "components": [{"type": "Engine.ShapeRenderer", "shape": "Box", "size": [2, 0.1, 0.2]}]},
                         {"name": "Left", "components": [{"type": "Engine.WorldText"}]},
                         {"name": "Ready", "components": [{"type": "NorvoKit.ScaleMotionControl"}]},
                         {"name": "Needs"}, {"name": "Max", "active": false}]})";
        OpenLevel(objects);
        area = engine::World::Current()->FindObjectOfType<ConsumableArea>();
        coins = engine::Resources::Load<NorvoKit::ScriptableFloat>("Test/Coins");
        gems = engine::Resources::Load<NorvoKit::ScriptableFloat>("Test/Gems");
        levelSF = engine::Resources::Load<NorvoKit::ScriptableFloat>("Test/ShrineLevel");
    }
    // One level table: each level a list of (target, currency) pairs.
    static std::string Table(const std::vector<std::vector<std::pair<int, std::string>>>& levels) {
        // Table({{{20, "Coins"}, {4, "Gems"}}}) is one level with two requirements, targets 20 and
        // 4. The comma goes before every entry but the first, so an empty list still gives valid
        // JSON.
        std::string out = "[";
        for (size_t l = 0; l < levels.size(); ++l) {
            out += std::string(l ? "," : "") + R"({"requirements": [)";
            for (size_t i = 0; i < levels[l].size(); ++i)
                out += std::string(i ? "," : "") + R"({"targetAmount": )" + std::to_string(levels[l][i].first) +
                       R"(, "scriptableFloat": "Test/)" + levels[l][i].second + R"("})";
            out += "]}";
        }
        return out + "]";
    }
    static std::string Levels(const std::string& table) { return R"(, "levelsRequirements": )" + table; }
    // Call it after Open, and keep the vector alive as long as events can fire, since the
    // listeners hold a reference to it. "level done" is hooked only to the level current at the
    // call, so a later level's completion adds no such entry.
    void Journal(std::vector<std::string>& j) {
        area->OnEntered.AddListener([&j] { j.push_back("entered"); });
        area->OnExited.AddListener([&j] { j.push_back("exited"); });
        area->OnConsumableAreaLevelStarted.AddListener([&j] { j.push_back("started"); });
        area->OnConsumableAreaCompleted.AddListener([&j] { j.push_back("completed"); });
        area->OnRequirementsFulfilled.AddListener([&j] { j.push_back("fulfilled"); });
        area->OnRequirementsUnFulfilled.AddListener([&j] { j.push_back("unfulfilled"); });
        area->OnMaxLevelReached.AddListener([&j] { j.push_back("max"); });
        if (LevelRequirements* l = area->GetCurrentLevelRequirements()) l->OnCompleted.AddListener([&j] { j.push_back("level done"); });
    }
    // Reads the level current at the call: after a level-up the same index means the new level's
    // requirement. The area must have a table.
    int Paid(size_t i = 0) { return area->GetCurrentLevelRequirements()->requirements[i].GetCurrentAmount(); }

    ConsumableArea* area = nullptr;
    NorvoKit::ScriptableFloat* coins = nullptr;
    NorvoKit::ScriptableFloat* gems = nullptr;
    NorvoKit::ScriptableFloat* levelSF = nullptr;
};

// The cases sit in pairs on both sides of each threshold: 24 still gets 0.05 s and 25 already
// 0.025 s.
TEST_F(ConsumableAreaTest, TheRateFollowsTheFirstTargetsSize) {
    struct Case {
        int target;
        float rate;
    } cases[] = {{0, 0.05f}, {24, 0.05f}, {25, 0.025f}, {49, 0.025f}, {50, 0.01f}, {99, 0.01f},
                 {100, 0.005f}, {249, 0.005f}, {250, 0.0025f}, {5000, 0.0025f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(ConsumableArea::RateFor(c.target), c.rate) << c.target;
}

// At 60 frames a second one frame (0.0167 s) is short of the 0.025 s rate and two (0.033 s) pass
// it, so 40 frames pay about 20. Carrying the surplus over would give about 26, outside the
// tolerance.
TEST_F(ConsumableAreaTest, StandingStillDrainsAUnitEverySecondFrameForATargetOfForty) {
    Saved("AreaCoins", 100);
    Open(Levels(Table({{{40, "Coins"}}})));
    EXPECT_FLOAT_EQ(area->consumeRate, 0.025f);
    int steps = 0;
    area->OnStepCompleted.AddListener([&] { ++steps; });
    rt.Frames(3);  // the trigger reports the hero at the first physics step
    ASSERT_TRUE(area->isInsideArea);
    const int before = Paid();
    rt.Frames(40);
    EXPECT_NEAR(Paid() - before, 20, 1) << "one unit every second frame at 60 frames a second";
    EXPECT_EQ(steps, Paid());
    EXPECT_EQ(coins->GetValue(), 100 - Paid());
    EXPECT_EQ(PlayerPrefs::GetInt("Shrine_0"), Paid()) << "saved as it is paid";

    // Walking drains nothing; stopping starts the timer again.
    NorvoKit::PlayerMotor* hero = LevelManager::PlayerMotor();
    // Even at full speed 5, these 14 frames cover under 1.2 units, so the hero stays inside the
    // radius of 3 and it is walking, not leaving, that stops the drain. The first 4 frames let the
    // motion take hold before the amount is noted.
    hero->ApplyInput({0, 0, 0.2f});
    rt.Frames(4);
    const int walking = Paid();
    rt.Frames(10);
    EXPECT_EQ(Paid(), walking);
    hero->ApplyInput({0, 0, 0});
    rt.Frames(20);
    EXPECT_GT(Paid(), walking);
}

// The save holds 15 of 20 and the purse 3, so the coins stop at 18 while the gems are still paid
// in full, 4 of 10. One unpaid requirement must neither block the other nor let the level
// complete.
TEST_F(ConsumableAreaTest, AShortPurseIsTakenToZeroAndThenSkippedWhileItIsEmpty) {
    Saved("AreaCoins", 3);
    Saved("AreaGems", 10);
    PlayerPrefs::SetInt("Shrine_0", 15);  // 5 coins left of 20
    Open(Levels(Table({{{20, "Coins"}, {4, "Gems"}}})));
    int steps = 0;
    area->OnStepCompleted.AddListener([&] { ++steps; });
    EXPECT_EQ(Paid(0), 15) << "read back from the save";
    rt.Frames(80);
    EXPECT_EQ(coins->GetValue(), 0);
    EXPECT_EQ(Paid(0), 18) << "the requirement stays unpaid";
    EXPECT_EQ(Paid(1), 4);
    EXPECT_EQ(gems->GetValue(), 6);
    const int stepsSoFar = steps;
    rt.Frames(30);
    EXPECT_EQ(steps, stepsSoFar) << "an empty purse is skipped";
    EXPECT_EQ(levelSF->GetValue(), 1);
    // 18 + 2 reaches 20 and empties the purse again, so the new level can take nothing and its
    // amount stays at 0 for the checks below.
    coins->Set(2);
    rt.Frames(30);
    EXPECT_EQ(levelSF->GetValue(), 2) << "paid in full, the level goes up";
    EXPECT_EQ(coins->GetValue(), 0);
    EXPECT_EQ(Paid(0), 0) << "the next level starts from zero";
    EXPECT_EQ(PlayerPrefs::GetInt("Shrine_0"), 0);
}

// Starting at level 2 of 3, the area charges the table's second entry: 100 - 3 = 97. The hero
// begins outside so that the journal is listening before the entry happens.
TEST_F(ConsumableAreaTest, CompletingTheLastLevelRaisesItsEventsInOrderAndSwitchesTheTriggerOff) {
    Saved("AreaCoins", 100);
    Saved("ShrineLevel", 2);
    Open(Levels(Table({{{5, "Coins"}}, {{3, "Coins"}}})) + R"(, "maxLevel": 3)", 10);
    std::vector<std::string> journal;
    Journal(journal);
    LevelManager::PlayerMotor()->GetTransform()->SetPosition({0, 0, 0});
    rt.Frames(60);
    EXPECT_EQ(levelSF->GetValue(), 3);
    EXPECT_EQ(journal, (std::vector<std::string>{"entered", "started", "level done", "completed", "max"}))
        << "the trigger switched off is no exit";
    EXPECT_TRUE(area->maxLevelReached);
    EXPECT_FALSE(area->areaCollider->Enabled());
    EXPECT_EQ(coins->GetValue(), 97) << "levels past the table reuse its last entry";
    rt.Frames(30);
    EXPECT_EQ(coins->GetValue(), 97) << "nothing drains at the maximum";

    // An area opened at its maximum is final from the start.
    Open(Levels(Table({{{5, "Coins"}}})) + R"(, "maxLevel": 3)");
    EXPECT_TRUE(area->maxLevelReached);
}

// The fulfilled events depend on the purse alone, so they fire while the hero is still outside: 6
// coins cover the target of 6, and 2 no longer do. The journal is cleared after the purse is
// raised to 40 because that fulfils the level once more.
TEST_F(ConsumableAreaTest, ALevelUpPausesDrainingAndAPurseThatCanPayRaisesFulfilled) {
    Saved("AreaCoins", 4);
    Open(Levels(Table({{{6, "Coins"}}, {{20, "Coins"}}})), 10);  // the hero waits outside
    std::vector<std::string> journal;
    Journal(journal);
    coins->Set(6);
    coins->Set(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"fulfilled", "unfulfilled"}));
    coins->Set(40);
    journal.clear();
    LevelManager::PlayerMotor()->GetTransform()->SetPosition({0, 0, 0});
    // Six units at 0.05 s each take at least 18 frames, and the cooldown after the level-up
    // another 15, so frame 30 falls inside the pause. That is why exactly 40 - 6 = 34 coins are
    // left.
    rt.Frames(30);
    ASSERT_EQ(levelSF->GetValue(), 2);
    EXPECT_EQ(journal, (std::vector<std::string>{"entered", "started", "level done", "completed"}));
    const float afterLevelUp = coins->GetValue();
    EXPECT_FLOAT_EQ(afterLevelUp, 34);
    // The 0.25 s cooldown, then draining again at the new level's rate.
    EXPECT_FLOAT_EQ(area->consumeRate, 0.05f);
    LevelManager::PlayerMotor()->GetTransform()->SetPosition({10, 0, 0});
    rt.Frames(30);
    EXPECT_EQ(journal.back(), "exited");
    // Measured against Paid() and not a fixed 34, so a unit taken before the exit is noticed would
    // still balance.
    EXPECT_FLOAT_EQ(coins->GetValue(), afterLevelUp - static_cast<float>(Paid())) << "nothing drains outside";
}

TEST_F(ConsumableAreaTest, ALevelWithoutRequirementsCompletesAtTheFirstStep) {
    Open(Levels(R"([{"requirements": []}, {"requirements": [{"targetAmount": 5, "scriptableFloat": "Test/Coins"}]}])"));
    // 10 frames are 0.17 s, before the first step; 20 are 0.33 s, after it. The purse is not
    // involved, as there is nothing to pay.
    rt.Frames(10);
    EXPECT_EQ(levelSF->GetValue(), 1);
    rt.Frames(10);  // the first step comes after the starting rate, 0.25 s
    EXPECT_EQ(levelSF->GetValue(), 2);
}

// The lock lasts 0.5 s, 30 frames. The second call at frame 20 moves its end from frame 30 to 50,
// so the area is still locked at 40 and open at 55.
TEST_F(ConsumableAreaTest, AnAdClosingLocksDrainingForItsTimeOnGameTime) {
    Saved("AreaCoins", 100);
    Open(Levels(Table({{{40, "Coins"}}})), 0, R"(, {"type": "ConsumableAreaPostAdLocker", "lockingTime": 0.5})");
    auto* locker = area->GetComponent<ConsumableAreaPostAdLocker>();
    rt.Frames(3);
    locker->TimedLock();
    EXPECT_TRUE(area->IsLocked());
    const int paid = Paid();
    rt.Frames(20);
    locker->TimedLock();  // a second ad starts the wait again
    rt.Frames(20);
    EXPECT_TRUE(area->IsLocked());
    EXPECT_EQ(Paid(), paid);
    rt.Frames(15);
    EXPECT_FALSE(area->IsLocked());
    rt.Frames(10);
    EXPECT_GT(Paid(), paid);
    // About 15 frames have drained since the lock ended, some 7 units. Had the timer kept counting
    // while locked, the 55 frames since the first lock would be worth over 30.
    EXPECT_LT(Paid(), paid + 12) << "the locked time is not drained in one lump";
}

// The pick is random, so either group is accepted; the distinct targets 7 and 9 prove that the
// table in use is the one groupIndex names.
TEST_F(ConsumableAreaTest, TheApplierPicksOneTableAndAnAreaWithoutHeroOrTableStaysIdle) {
    Saved("AreaCoins", 100);
    const std::string groups = R"(, {"type": "ConsumableAreaRequirementsApplier", "requirementsGroup": [
        {"levelRequirements": )" + Table({{{7, "Coins"}}}) + R"(}, {"levelRequirements": )" + Table({{{9, "Gems"}}}) + "}]}";
    Open("", 0, groups);
    auto* applier = area->GetComponent<ConsumableAreaRequirementsApplier>();
    ASSERT_TRUE(applier->groupIndex == 0 || applier->groupIndex == 1);
    EXPECT_EQ(area->GetCurrentLevelRequirements()->requirements[0].GetTargetAmount(), applier->groupIndex == 0 ? 7 : 9);
    EXPECT_FALSE(area->IsIdle());

    Open("", 0);
    EXPECT_TRUE(area->IsIdle());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "ConsumableArea Shrine: no requirement table; the area stays idle"));
    Open(Levels(Table({{{7, "Coins"}}})), 0, "", false);
    EXPECT_TRUE(area->IsIdle());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "ConsumableArea Shrine: the level has no player motor; the area stays idle"));
    rt.Frames(10);
    EXPECT_EQ(coins->GetValue(), 100);
    log.Clear();
}

// The hero starts outside so the frame's colour can be caught mid-blend after the entry. The three
// purse stages below take the bar to a quarter, then to full, then to the maximum level.
TEST_F(ConsumableAreaTest, TheFillAnimatorBlendsTheFrameCoalescesStepsAndFillsTheBar) {
    Saved("AreaCoins", 10);
    const std::string animator = R"(, {"type": "ConsumbaleAreaFillAnimator", "enterColor": "#00FF00", "exitColor": "#FF0000",
        "maxLevelColor": "#0000FF", "frameImg": "Shrine/Frame",
        "fulfillmentIndicator": "Shrine/Ready", "requirementContainer": "Shrine/Needs", "maxLevelContainer": "Shrine/Max",
        "remainingRequirementTxt": "Shrine/Left",
        "fillBar": "Shrine/Bar"})";
    Open(Levels(Table({{{40, "Coins"}}, {{0, "Coins"}}})) + R"(, "maxLevel": 3)", 10, animator);
    auto* anim = area->GetComponent<ConsumbaleAreaFillAnimator>();
    auto* frame = engine::World::Current()->Find("Shrine/Frame")->GetComponent<engine::ShapeRenderer>();
    auto* left = engine::World::Current()->Find("Shrine/Left")->GetComponent<engine::WorldText>();
    engine::GameObject* needs = engine::World::Current()->Find("Shrine/Needs");
    engine::GameObject* max = anim->maxLevelContainer.Get();
    ASSERT_TRUE(needs && max);
    EXPECT_EQ(left->text, "40");

    LevelManager::PlayerMotor()->GetTransform()->SetPosition({0, 0, 0});
    rt.Frames(3);
    ASSERT_TRUE(area->isInsideArea);
    EXPECT_GT(frame->color.r, 0.0f);
    EXPECT_LT(frame->color.r, 1.0f) << "blending from white to green";
    rt.Frames(9);  // 0.15 s after the entry
    EXPECT_EQ(frame->color, engine::Color(0, 1, 0, 1));

    // Two steps in one animation: steps arriving while it runs are dropped, the end shows the state.
    anim->StartAnimation();
    EXPECT_FALSE(anim->IsAnimating()) << "the fill animation ends at once";
    // The 10 coins need about 20 frames, so the purse is empty well before the check: 40 - 10 = 30
    // remain and the bar stands at 10 / 40 = 0.25.
    rt.Frames(40);
    EXPECT_EQ(coins->GetValue(), 0);
    EXPECT_EQ(left->text, "30");
    EXPECT_FLOAT_EQ(anim->fillAmount, 0.25f);
    EXPECT_FLOAT_EQ(engine::World::Current()->Find("Shrine/Bar")->GetTransform()->LocalScale().x, 0.25f);

    // A target of 0 shows a full bar; the maximum blends to its colour and swaps the panels.
    coins->Set(30);
    // The last 30 coins take about 60 frames and the cooldown 15 more, so level 2 is seen here
    // before its own first step. Its target of 0 then completes without payment in the next 10
    // frames and reaches the maximum. Longer waits would skip past level 2.
    rt.Frames(75);
    ASSERT_EQ(levelSF->GetValue(), 2);
    EXPECT_FLOAT_EQ(anim->fillAmount, 1.0f);
    rt.Frames(10);
    ASSERT_TRUE(area->maxLevelReached);
    rt.Frames(10);
    EXPECT_EQ(frame->color, engine::Color(0, 0, 1, 1));
    EXPECT_FALSE(needs->ActiveSelf());
    EXPECT_TRUE(max->ActiveSelf());
}

}  // namespace
