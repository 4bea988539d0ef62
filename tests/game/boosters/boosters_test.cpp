// Boosters: the change on pick-up and its undo at the end, stacking, the hero's death, the undo of
// an interrupted run, the refused kind, the shared bar and the pause.

#include <gtest/gtest.h>

#include <string>

#include "combat/health/HealthyTarget.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/SceneManager.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/core/TimeMachine.h"
#include "level/boosters/BoosterBar.h"
#include "level/boosters/BoosterLootData.h"
#include "level/boosters/BoostersHandler.h"
#include "level/run/LevelManager.h"
#include "tests/game/run/LevelFixture.h"
#include "tests/kit/core/KitFixture.h"

namespace {

using Op = BoosterLootData::Operation;

// Drives a BoostersHandler over one number, "Run/Stat", with no pickup object: tests write kinds
// as resource files, open a small arena, raise a kind's OnCollected by hand and let frames pass.
// The effect is then read from the number, the count of active boosters, the save key and the bar.
// Files come first, because Open loads the hero, the handler and its kinds from what WriteHero and
// Kind have written. The hero, handler and stat pointers are null until Open has run, and each
// Open replaces them.
class Boosters : public kittest::KitTest {
protected:
    void SetUp() override {
        gametest::ResetLevelHub();
        // The only scene in the list, so Open reaches it as index 0.
        rt.WriteData("build.json", R"({"scenes": ["scenes/Arena.scene.json"]})");
        rt.WriteData("scenes/Arena.scene.json", R"({"objects": [
          {"name": "Bar", "components": [{"type": "BoosterBar"}]}]})");
        rt.WriteResource("Run/Stat.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "defaultValue": 10})");
        rt.WriteResource("Items/Fast.asset.json", R"({"type": "ItemData", "itemName": "Fast", "itemIcon": "fast"})");
    }
    void TearDown() override { gametest::ResetLevelHub(); }

    // Writes a kind on "Run/Stat" under "Loot Data/<name>".
    void Kind(const std::string& name, Op op, float amount, bool stackable, float duration = 15) {
        // Indexed by the enum's value, so the strings must stand in the order of the enumerators.
        static const char* ops[] = {"Set", "Add", "Mul"};
        rt.WriteResource("Loot Data/" + name + ".asset.json",
                         std::string(R"({"type": "BoosterLootData", "poolID": ")") + name + R"(", "itemData": "Items/Fast",
              "targetStat": "Run/Stat", "effectOperation": ")" + ops[static_cast<int>(op)] + R"(", "effectAmount": )" +
                             std::to_string(amount) + R"(, "isStackable": )" + (stackable ? "true" : "false") +
                             R"(, "duration": )" + std::to_string(duration) + "}");
    }
    // Opens the arena with the hero, then the handler over `kinds` (names in "Loot Data").
    void Open(const std::vector<std::string>& kinds) {
        // The build list has to be read before a scene can be loaded by its index.
        ASSERT_TRUE(engine::SceneManager::LoadBuildList(rt.DataDir().string()));
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow(0));
        hero = engine::Instantiate(engine::Resources::LoadTemplate("Hero"));
        // The hero is in the hub before the handler is created below. GetComponent is called on it
        // unchecked, so WriteHero must come before Open.
        LevelManager::playerHealthy = engine::Handle<NorvoKit::Healthy>(hero->GetComponent<NorvoKit::Healthy>());
        std::string list;
        // Builds the inside of a JSON array: A and M give "Loot Data/A", "Loot Data/M", and no
        // kinds give an empty array.
        for (const auto& k : kinds) list += (list.empty() ? "\"Loot Data/" : ", \"Loot Data/") + k + "\"";
        // Templates are cached by path, so each opening writes its own.
        const std::string handlerPath = "Handler" + std::to_string(opened_++);
        rt.WriteResource(handlerPath + ".template.json", R"({"root": {"name": "Boosters", "components": [{"type": "BoostersHandler",
            "boostersData": [)" + list + R"(], "textUIE": "Label", "boosterName": "Label"}],
            "children": [{"name": "Label", "components": [{"type": "UI.UIElement"}, {"type": "UI.Text"}]}]}})");
        handler = engine::Instantiate(engine::Resources::LoadTemplate(handlerPath))->GetComponent<BoostersHandler>();
        stat = engine::Resources::Load<NorvoKit::ScriptableFloat>("Run/Stat");
    }
    void WriteHero() {
        rt.WriteResource("Hero.template.json", R"({"root": {"name": "Hero", "components": [
          {"type": "HealthyTarget", "maxHealth": 100, "flashOnDamage": false}]}})");
    }
    static BoosterLootData* Get(const std::string& name) { return engine::Resources::Load<BoosterLootData>("Loot Data/" + name); }
    // Passes the kind as its own argument, the way listeners learn which kind was collected.
    static void Collect(const std::string& name) { Get(name)->OnCollected.Invoke(Get(name)); }
    // Turns seconds into frames at 60 a second, the added half rounding to the nearest: 2.1 s is
    // 126 frames.
    void Seconds(float s) { rt.Frames(static_cast<int>(s * 60 + 0.5f)); }
    BoosterBar* Bar() { return rt.World().FindObjectOfType<BoosterBar>(true); }

    engine::GameObject* hero = nullptr;
    BoostersHandler* handler = nullptr;
    NorvoKit::ScriptableFloat* stat = nullptr;
    // Not reset by SetUp, so a test that opens several times still gets a new handler path each
    // time.
    int opened_ = 0;
};

TEST_F(Boosters, EachOperationAppliesOnPickUpStacksAsAskedAndIsUndoneAtItsEnd) {
    struct Case {
        Op op;
        float amount;
        bool stackable;
        int pickUps;
        float during;
    } cases[] = {
        {Op::Add, 5, false, 1, 15},   // 10 + 5
        {Op::Add, 5, false, 2, 15},   // a second pick-up only restarts the time
        {Op::Add, 3, true, 2, 16},    // 10 + 3 + 3
        {Op::Mul, 2, true, 2, 40},    // 10 x 2 x 2
        {Op::Mul, 1.25f, false, 1, 12.5f},
        {Op::Set, 0.5f, true, 2, 0.5f},  // a set twice is still the set value; the end goes back to 10
    };
    int n = 0;
    for (const Case& c : cases) {
        // A name of its own for each case, B0 to B5, so none meets a kind file written by another.
        const std::string name = "B" + std::to_string(n++);
        SCOPED_TRACE(std::to_string(static_cast<int>(c.op)) + " x" + std::to_string(c.amount) + " picks " +
                     std::to_string(c.pickUps) + (c.stackable ? " stackable" : ""));
        // The framework has already called SetUp once and will call TearDown after the body;
        // calling both here as well gives each case a fresh start, so both must bear being
        // repeated.
        SetUp();
        WriteHero();
        Kind(name, c.op, c.amount, c.stackable, 2);
        Open({name});
        stat->Set(10);
        for (int i = 0; i < c.pickUps; ++i) Collect(name);
        EXPECT_FLOAT_EQ(stat->GetValue(), c.during);
        // Names are joined by a bar: two stackable pick-ups of B2 save "B2|B2", while a second
        // pick-up of the unstackable B1 leaves just "B1".
        EXPECT_EQ(engine::PlayerPrefs::GetString(BoostersHandler::kSaveKey),
                  c.stackable && c.pickUps == 2 ? name + "|" + name : name) << "one name per stack";
        // Six frames past the 2 s duration given to Kind above.
        Seconds(2.1f);
        EXPECT_FLOAT_EQ(stat->GetValue(), 10) << "undone once per stack";
        EXPECT_EQ(handler->ActiveCount(), 0u);
        EXPECT_EQ(engine::PlayerPrefs::GetString(BoostersHandler::kSaveKey), "");
        TearDown();
    }
}

TEST_F(Boosters, APickUpAgainRestartsTheTimeFromThatMoment) {
    WriteHero();
    Kind("B", Op::Add, 5, false, 15);
    Open({"B"});
    stat->Set(10);
    Collect("B");
    Seconds(10);
    Collect("B");
    // Now 24 s after the first pick-up, whose 15 s would have run out, and 14 s after the second.
    Seconds(14);
    EXPECT_FLOAT_EQ(stat->GetValue(), 15) << "15 s from the second pick-up, not the first";
    Seconds(1.1f);
    EXPECT_FLOAT_EQ(stat->GetValue(), 10);
}

TEST_F(Boosters, TheHerosDeathUndoesEveryStackAndNoCountdownUndoesItAgain) {
    WriteHero();
    Kind("B", Op::Add, 3, true, 5);
    Open({"B"});
    stat->Set(10);
    Collect("B");
    Collect("B");
    // Far above the hero's 100 health, so one hit kills.
    hero->GetComponent<NorvoKit::Healthy>()->TakeDamage(1000, false, false);
    EXPECT_FLOAT_EQ(stat->GetValue(), 10);
    EXPECT_EQ(handler->ActiveCount(), 0u);
    EXPECT_EQ(engine::PlayerPrefs::GetString(BoostersHandler::kSaveKey), "");
    // Outlasts the 5 s duration: a countdown still alive would take 3 off again and leave 7 or
    // less.
    Seconds(6);
    EXPECT_FLOAT_EQ(stat->GetValue(), 10);
}

// A run won with a booster still on: the conclusion puts the number back to its default, and
// neither the countdown ending on the end screen nor the next level takes it off again.
TEST_F(Boosters, ARunEndedForGoodLeavesNothingToUndo) {
    WriteHero();
    Kind("B", Op::Add, 1, true, 5);
    Open({"B"});
    stat->Set(10);
    Collect("B");
    Collect("B");
    ASSERT_FLOAT_EQ(stat->GetValue(), 12);
    // Both stacks must be forgotten here, since their 5 s run out within the 6 s below and a late
    // undo would pull the number under 10.
    LevelManager::OnLevelConcluded.Invoke();
    stat->Set(stat->defaultValue);  // the global resetter's part of the conclusion
    EXPECT_EQ(handler->ActiveCount(), 0u);
    EXPECT_EQ(engine::PlayerPrefs::GetString(BoostersHandler::kSaveKey), "");
    Seconds(6);
    EXPECT_FLOAT_EQ(stat->GetValue(), 10) << "the countdown ends without effect";
    // A new handler reads the save key on opening; a leftover "B|B" would bring the number down to
    // 8.
    Open({"B"});
    EXPECT_FLOAT_EQ(stat->GetValue(), 10) << "the next level undoes nothing";
}

TEST_F(Boosters, ALevelOpenedAfterAnInterruptedRunUndoesEverySavedStackOnceAndDeletesTheKey) {
    WriteHero();
    Kind("A", Op::Add, 3, true);
    Kind("M", Op::Mul, 2, false);
    // Loaded by path because stat is still null before Open, and set first because the undo
    // happens during opening. The value is 32, as the interrupted run left it.
    engine::Resources::Load<NorvoKit::ScriptableFloat>("Run/Stat")->Set((10 + 3 + 3) * 2);
    // The empty entry and the name no kind bears must be passed over without stopping the rest.
    engine::PlayerPrefs::SetString(BoostersHandler::kSaveKey, "A|A||M|Unknown");
    Open({"A", "M"});
    // 32 - 3 - 3 = 26, then 26 / 2 = 13. Undoing M first would give 10, so the result also pins
    // the order.
    EXPECT_FLOAT_EQ(stat->GetValue(), 13) << "(32 / 2) - 3 ... the listed order: A, A, then M";
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(BoostersHandler::kSaveKey));
}

// Undoing a multiplication means dividing by its amount, which zero does not allow.
TEST_F(Boosters, AMulKindOfAmountZeroIsRefusedAtLoadAndChangesNothing) {
    WriteHero();
    Kind("Zero", Op::Mul, 0, false);
    // Must exist before Open, during which the refusal is logged.
    engine::LogCapture log;
    Open({"Zero"});
    EXPECT_FALSE(Get("Zero")->IsUsable());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Zero")) << "the refusal names the kind";
    stat->Set(10);
    Collect("Zero");
    EXPECT_FLOAT_EQ(stat->GetValue(), 10);
    EXPECT_EQ(handler->ActiveCount(), 0u);
}

TEST_F(Boosters, TheSharedBarShowsTheLatestKindAndHidesWhenAnyEnds) {
    WriteHero();
    Kind("Short", Op::Add, 1, false, 1);
    Kind("Long", Op::Add, 2, false, 5);
    Open({"Short", "Long"});
    stat->Set(10);
    Collect("Short");
    Collect("Long");
    ASSERT_NE(Bar(), nullptr);
    EXPECT_TRUE(Bar()->IsVisible());
    // Short's 1 s is over and Long's 5 s is not: 10 + 1 + 2 = 13 falls to 12.
    Seconds(1.2f);
    EXPECT_FALSE(Bar()->IsVisible()) << "the end of the short one hides the bar";
    EXPECT_FLOAT_EQ(stat->GetValue(), 12) << "the long one still runs";
}

TEST_F(Boosters, NoCountdownAdvancesWhileTheGameStandsStill) {
    WriteHero();
    Kind("B", Op::Add, 5, false, 1);
    Open({"B"});
    stat->Set(10);
    Collect("B");
    NorvoKit::TimeMachine::SetTimeScale("test", 0);
    // Three times the booster's duration in frames, yet none of it counts at time scale 0.
    Seconds(3);
    EXPECT_FLOAT_EQ(stat->GetValue(), 15);
    EXPECT_TRUE(Bar()->IsVisible());
    // The control is held under its name until removed; left in place, the countdown below would
    // not run either.
    NorvoKit::TimeMachine::RemoveTimeScaleControl("test");
    Seconds(1.2f);
    EXPECT_FLOAT_EQ(stat->GetValue(), 10);
}

}  // namespace
