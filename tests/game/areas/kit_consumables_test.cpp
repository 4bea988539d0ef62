// The older kit's consumables: the cap and what the burst is told, a refused deduction with its
// panel, unknown ids, the starting value, the burst's icons taken over by a second addition, and
// a later manager taking over the shared handle, and the burst following game time.

#include "engine/prefs/PlayerPrefs.h"
#include "kit/core/TimeMachine.h"
#include "meta/areas/Consumables.h"
#include "tests/game/meta/MetaFixture.h"

namespace {

using engine::PlayerPrefs;
using QCasualGameKit::ConsumablesManager;

// Builds a canvas with a manager, a coins bar, an icon pool and a hidden panel, then changes units
// and compares three things that move apart: the stored amount, the text on the bar and the icons
// in flight. The stored amount changes at once, while the bar catches up as the burst plays, so
// tests read it before and after running frames. Manager builds a new canvas at each call and the
// newest one holds the shared handle. Stored units persist between managers until they are
// deleted.
class KitConsumablesTest : public MetaFixture {
protected:
    // Coins start at 40 and stop at 100, the figures the cap checks rely on. Stars have neither a
    // cap nor a starting value here.
    KitConsumablesTest() {
        PlayerPrefs::DeleteAll();
        rt.WriteResource("Test/Coins.asset.json", R"({"type": "QCasualGameKit.ConsumableData", "ID": "coins", "StartingValue": 40,
            "IsCapped": true, "MaximumAmount": 100})");
        rt.WriteResource("Test/Stars.asset.json", R"({"type": "QCasualGameKit.ConsumableData", "ID": "stars"})");
    }
    // Leaves no pause and no stored units behind for tests run later in the same process.
    ~KitConsumablesTest() override {
        // Needed even though the pausing test lifts its own pause: a failed ASSERT there returns
        // early and would leave the time scale at 0.
        NorvoKit::TimeMachine::RemoveAllTimeScaleControls();
        PlayerPrefs::DeleteAll();
    }
    // A manager on a canvas with a coins bar, an icon pool and an out-of-units panel.
    ConsumablesManager* Manager(bool reuse) {
        // 100 visuals per 100 units makes one icon per unit, so small bursts can be counted
        // directly. Each icon needs 0.2 + 0.3 = 0.5 s, 30 frames, to appear and fly.
        const std::string anim = R"({"VisualsPer100Units": 100, "MaximumVisualUnits": 30, "ShowingSignleUnitDuration": 0.2,
            "HidingUnitsMovementDuration": 0.3, "ShowingUnitsInterval": 0.02})";
        // The pool starts with a single icon and flexibleSize lets it grow, which the bursts of up
        // to 10 icons depend on. Stars get no bar, pool or animation data, to cover a consumable
        // with nothing to show.
        engine::GameObject* root = Build(R"({"name": "Canvas", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"},
            {"type": "QCasualGameKit.ConsumablesManager", "defaultOutOfUnitsUIEG": "NoCoins", "consumables": [
              {"Data": "Test/Coins", "Bar": "Bar", "ReusePreviousUnits": )" + std::string(reuse ? "true" : "false") +
                                         R"(, "DefaultIncreaseAnimationData": )" + anim + R"(,
               "AnimationUnitsPool": {"pool": ["Icons/Icon"], "poolHolder": "Icons", "flexibleSize": true}},
              {"Data": "Test/Stars"}]}],
          "children": [
            {"name": "Bar", "components": [{"type": "UI.RectTransform", "anchoredPosition": [200, 400]},
               {"type": "QCasualGameKit.ConsumableBar", "amountTXT": "Bar/Amount", "iconRT": "Bar/Icon"}],
             "children": [{"name": "Amount", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
                          {"name": "Icon", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}]}]},
            {"name": "Icons", "components": [{"type": "UI.RectTransform"}], "children": [
              {"name": "Icon", "components": [{"type": "UI.RectTransform", "sizeDelta": [20, 20]}, {"type": "UI.Image"}]}]},
            {"name": "NoCoins", "components": [{"type": "UI.RectTransform"}, {"type": "UI.UIElementGroup", "startVisible": false}]}]})");
        return root->GetComponent<ConsumablesManager>();
    }
    // Counts icons taken from the pool, including those that have not popped in yet.
    static size_t Flying(ConsumablesManager* m) { return m->Find("coins")->AnimationUnitsPool.GetAllTakenUnits().size(); }
    static std::string BarText(ConsumablesManager* m) { return m->Find("coins")->Bar->AmountTXT()->text; }
};

TEST_F(KitConsumablesTest, TheStartingValueShowsUntilSavedAndTheCapTrimsWhatTheBurstIsTold) {
    ConsumablesManager* m = Manager(false);
    EXPECT_EQ(m->GetConsumableUnits("coins"), 40) << "nothing stored yet";
    EXPECT_EQ(BarText(m), "40");
    m->SetConsumableUnits("coins", 95, false);
    EXPECT_EQ(PlayerPrefs::GetFloat("CONSUMABLE_coins_UNITS"), 95);
    // 95 + 10 would be 105; the cap stores 100 and passes on the 5 that fit, not the 10 asked for.
    m->AddUnits("coins", 10, nullptr, false, false);
    EXPECT_EQ(m->GetConsumableUnits("coins"), 100);
    EXPECT_EQ(Flying(m), 5u) << "one icon per unit: the burst is told the 5 units that fit";
    EXPECT_EQ(BarText(m), "95") << "the bar counts up with the burst";
    rt.Frames(90);
    EXPECT_EQ(BarText(m), "100");
    EXPECT_EQ(Flying(m), 0u) << "the icons go back to the pool";

    // Hidden changes leave the bar; without animation it shows the value at once.
    m->SetConsumableUnits("coins", 10, true);
    EXPECT_EQ(BarText(m), "100");
    // The fourth argument skips the burst. The bar goes from 100 to 15, not 105, because it shows
    // the stored 10 + 5 and does not add to its old text.
    m->AddUnits("coins", 5, nullptr, true, false);
    EXPECT_EQ(BarText(m), "15");
    EXPECT_EQ(Flying(m), 0u);
}

TEST_F(KitConsumablesTest, ARefusedDeductionChangesNothingAndShowsThePanelAndUnknownIdsAreReported) {
    ConsumablesManager* m = Manager(false);
    m->SetConsumableUnits("coins", 20, false);
    auto* panel = m->defaultOutOfUnitsUIEG.Get();
    // The third argument decides whether a refusal opens the panel; the refusal itself is the same
    // either way, and the 20 units stay.
    EXPECT_FALSE(m->DeductUnits("coins", 30, false, false));
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_FALSE(m->DeductUnits("coins", 30, true, false));
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_EQ(m->GetConsumableUnits("coins"), 20);
    EXPECT_TRUE(m->DeductUnits("coins", 20, true, false)) << "down to 0 is allowed";
    EXPECT_EQ(BarText(m), "0");

    EXPECT_EQ(m->GetConsumableUnits("gold"), -1);
    EXPECT_FALSE(m->DeductUnits("gold", 1, true, false));
    m->AddUnits("gold", 1, nullptr, false, false);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "There's no consumable with the given id (gold)"));
    // One error for each of the three calls with the unknown id. The two refused deductions above
    // log none, since a short purse is a normal outcome.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 3);
    log.Clear();
    m->AddUnits("stars", 3, nullptr, false, false);  // no bar, no pool: stored, nothing shown
    EXPECT_EQ(m->GetConsumableUnits("stars"), 3);
}

// With reuse the second burst of 6 takes over the 4 icons in flight and adds 2, making 6; without
// it both run side by side, 4 + 6 = 10. The bar must end at 10 either way, so the first burst's
// units are not lost with its icons.
TEST_F(KitConsumablesTest, ASecondAdditionTakesOverTheRunningBurstsIconsOnlyWhenAsked) {
    struct Case {
        bool reuse;
        size_t flyingAfterSecond;
    } cases[] = {{true, 6u}, {false, 10u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reuse);
        PlayerPrefs::DeleteAll();
        ConsumablesManager* m = Manager(c.reuse);
        m->SetConsumableUnits("coins", 0, false);
        m->AddUnits("coins", 4, nullptr, false, false);
        // 5 frames are 0.08 s, less than an icon's pop-in, so all 4 are still in flight when the
        // second addition comes.
        rt.Frames(5);
        ASSERT_EQ(Flying(m), 4u);
        m->AddUnits("coins", 6, nullptr, false, false);
        EXPECT_EQ(Flying(m), c.flyingAfterSecond) << "the 4 icons flying serve the second burst, 2 more come";
        rt.Frames(120);
        EXPECT_EQ(Flying(m), 0u);
        EXPECT_EQ(BarText(m), "10");
        // Switches this round's canvas off before the next round builds another with the same
        // names.
        m->GetGameObject()->SetActive(false);
    }
}

TEST_F(KitConsumablesTest, ALaterManagerTakesOverTheSharedHandle) {
    ConsumablesManager* first = Manager(false);
    EXPECT_EQ(ConsumablesManager::Instance.Get(), first);
    ConsumablesManager* second = Manager(false);
    EXPECT_EQ(ConsumablesManager::Instance.Get(), second);
    // The first manager is still alive, yet the handle ends up null: it does not fall back to an
    // earlier holder. The frame lets the destruction take effect.
    engine::World::Current()->Destroy(second->GetGameObject());
    rt.Frames(1);
    EXPECT_EQ(ConsumablesManager::Instance.Get(), nullptr) << "a handle: gone with its manager";
}

TEST_F(KitConsumablesTest, TheBurstRunsOnGameTimeAndHoldsWhileTheGameIsStopped) {
    ConsumablesManager* m = Manager(false);
    m->SetConsumableUnits("coins", 0, false);
    // Stopped before the units are added, so the burst is already on hold when it starts. Its
    // icons are taken from the pool at once but stay at scale 0.
    NorvoKit::TimeMachine::SetTimeScale("test", 0);
    m->AddUnits("coins", 3, nullptr, false, false);
    rt.Frames(6);  // half of an icon's 0.2 s pop-in, had it run
    ASSERT_EQ(Flying(m), 3u);
    for (const auto& icon : m->Find("coins")->AnimationUnitsPool.GetAllTakenUnits())
        EXPECT_EQ(icon->LocalScale().x, 0) << "no icon pops in while the game is stopped";
    rt.Frames(60);
    EXPECT_EQ(Flying(m), 3u);
    EXPECT_EQ(BarText(m), "0");
    NorvoKit::TimeMachine::RemoveTimeScaleControl("test");
    rt.Frames(90);
    EXPECT_EQ(Flying(m), 0u);
    EXPECT_EQ(BarText(m), "3");
}

}  // namespace
