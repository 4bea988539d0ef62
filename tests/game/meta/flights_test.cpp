// The reward fly-to-bar presentation: icon counts, its timing on real time, overlapping runs,
// a currency without a bar, the scene-load cancel, the bar's draw order, on-demand bars, the
// bar assigners and the icon pool's reuse.

#include "engine/core/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "kit/core/TimeMachine.h"
#include "meta/presentation/ConsumableAnimationHandler.h"
#include "meta/presentation/DynamicCurrencyBarFetcher.h"
#include "tests/game/meta/MetaFixture.h"

using QCasualGameKit::ConsumableIncreaseAnimationData;

namespace {

// Plays the flight of reward icons to a currency bar while the game is stopped, so that just real
// time can move it. A test first adds to the currency, then calls Play, which takes icons from
// that currency's pool, raises the bar's canvas and later counts the bar up from the old value.
// Assigners tell the handler which bar is the target for a currency, and a bar that is not static
// is also held by the bars service for the length of the run. The tests read the handler's record
// for a currency to see held icons and running flights, and step through frames at 60 a second.
class FlightsTest : public MetaFixture {
protected:
    // The currencies come first because the JSON names them by path. The coins bar is static and
    // the gems bar is shown on demand. Two frames then let the handler and the assigners start
    // before a test asks for a target.
    FlightsTest() {
        coins = MakeCurrency("Coins", 100);
        gems = MakeCurrency("Gems", 5);
        ui = Build(Canvas(R"([
          {"name": "Flights", "components": [{"type": "UI.RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "UI.Canvas", "sortingOrder": 490}, {"type": "ConsumableAnimationHandler", "canvasRT": "Flights",
            "consumableAnimationData": [
              {"consumable": "Test/Coins", "iconsPool": {"pool": ["Flights/CoinIcons/Icon"], "poolHolder": "Flights/CoinIcons", "flexibleSize": true}},
              {"consumable": "Test/Gems", "iconsPool": {"pool": ["Flights/GemIcons/Icon"], "poolHolder": "Flights/GemIcons", "flexibleSize": true}}]}],
           "children": [
            {"name": "CoinIcons", "components": [{"type": "UI.RectTransform"}], "children": [
              {"name": "Icon", "components": [{"type": "UI.RectTransform", "sizeDelta": [30, 30]}, {"type": "UI.Image", "sprite": "Coin"}]}]},
            {"name": "GemIcons", "components": [{"type": "UI.RectTransform"}], "children": [
              {"name": "Icon", "components": [{"type": "UI.RectTransform", "sizeDelta": [30, 30]}, {"type": "UI.Image", "sprite": "Gem"}]}]}]},
          {"name": "Bar", "components": [{"type": "UI.RectTransform", "anchoredPosition": [0, 400], "sizeDelta": [160, 50]},
            {"type": "UI.Canvas", "sortingOrder": 48},
            {"type": "ScriptableFloatUIText", "scriptableFloat": "Test/Coins", "amountTXT": "Bar/Amount", "iconRT": "Bar/Icon"},
            {"type": "ConsumableAnimationHandlerBarAssigner", "consumableBar": "Bar"}],
           "children": [{"name": "Amount", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
                        {"name": "Icon", "components": [{"type": "UI.RectTransform", "anchoredPosition": [-60, 0], "sizeDelta": [40, 40]}, {"type": "UI.Image"}]}]},
          {"name": "GemBar", "components": [{"type": "UI.RectTransform", "anchoredPosition": [0, 340], "sizeDelta": [160, 50]},
            {"type": "UI.CanvasGroup"}, {"type": "UI.UIElement"}, {"type": "UI.Canvas", "sortingOrder": 48},
            {"type": "ScriptableFloatUIText", "isStatic": false, "scriptableFloat": "Test/Gems", "amountTXT": "GemBar/Amount", "iconRT": "GemBar/Icon"},
            {"type": "ConsumableAnimationHandlerBarAssigner", "consumableBar": "GemBar"}],
           "children": [{"name": "Amount", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
                        {"name": "Icon", "components": [{"type": "UI.RectTransform", "sizeDelta": [40, 40]}, {"type": "UI.Image"}]}]},
          {"name": "P0", "components": [{"type": "UI.RectTransform", "anchoredPosition": [0, 340]}]},
          {"name": "Bars", "components": [{"type": "DynamicCurrencyBarFetcher", "placements": ["P0"],
            "dynamicBars": [{"bar": "GemBar", "barUIE": "GemBar"}]}]}])"));
        rt.Frames(2);
        // Read after those frames; a test that depends on it checks it for null first.
        flights = ConsumableAnimationHandler::Instance.Get();
        // A stopped game: the flights run on real time.
        NorvoKit::TimeMachine::SetTimeScale("test", 0);
    }
    // Time scale controls are shared by the whole program; left in place, this one would stop game
    // time in the tests that run afterwards.
    ~FlightsTest() override { NorvoKit::TimeMachine::RemoveAllTimeScaleControls(); }
    ScriptableFloatUIText* Bar() { return At<ScriptableFloatUIText>(ui, "Bar"); }
    engine::Canvas* BarCanvas() { return At<engine::Canvas>(ui, "Bar"); }
    // The handler's own record for a currency, with the icons in use and the flights still
    // running.
    ConsumableAnimationHandler::ConsumableAnimationData* Data(NorvoKit::ScriptableFloat* c) { return flights->GetData(c); }
    // Counts all icons made so far under a holder, idle ones too, which is how reuse can be told
    // from making new ones.
    size_t Icons(const char* holder) { return ui->GetTransform()->Find(std::string("Flights/") + holder)->ChildCount(); }

    Currency* coins = nullptr;
    Currency* gems = nullptr;
    engine::GameObject* ui = nullptr;
    ConsumableAnimationHandler* flights = nullptr;
};

// An amount and a limit with the icons expected; a maximum of 0 sets no limit of its own.
struct CountCase {
    float units;
    int maximum;
    int icons;
};

TEST_F(FlightsTest, TheIconCountFollowsTheAmountWithinItsBounds) {
    // One icon stands for 10 units: 250 gives 25, or 10 when the maximum is 10. 15 gives 2, as one
    // and a half goes up, and 3 or even 0 still gives one icon.
    const CountCase cases[] = {{250, 0, 25}, {250, 10, 10}, {3, 0, 1}, {0, 0, 1}, {1000, 0, 100}, {15, 0, 2}};
    for (const CountCase& c : cases) {
        ConsumableIncreaseAnimationData d;
        d.MaximumVisualUnits = c.maximum;
        EXPECT_EQ(ConsumableAnimationHandler::VisualUnitsCount(d, c.units), c.icons) << c.units << " max " << c.maximum;
    }
}

TEST_F(FlightsTest, ABurstFliesOnRealTimeCountsTheBarUpAndEndsAfterItsTotalTime) {
    ASSERT_NE(flights, nullptr);
    ASSERT_EQ(flights->GetConsumableBar(coins), Bar());
    EXPECT_EQ(Bar()->GetAmountTXT()->text, "100");
    // The currency holds 150 before the flight begins. Play changes what is shown and not the
    // amount, so a flight that is cut short loses nothing.
    coins->Add(50, true);  // five icons
    int finished = 0;
    flights->Play(coins, 50, engine::Vector2{270, 300}, [&] { ++finished; });
    // The five icons are taken at once in Play, though they start one after another.
    EXPECT_EQ(Data(coins)->heldVisualUnits.size(), 5u);
    EXPECT_TRUE(BarCanvas()->overrideSorting);
    // The bar's canvas gets its own, higher order for the run, so it is drawn in front; the order
    // of 48 it had must come back afterwards.
    EXPECT_EQ(BarCanvas()->sortingOrder, ConsumableAnimationHandler::kPlayingSortingOrder);
    EXPECT_EQ(Bar()->GetAmountTXT()->text, "100") << "the bar waits for the icons";

    // countDelay 0.75 + 0.5 = 1.25 s, spread 4 x 0.07 = 0.28 s: the run ends after 1.53 s.
    rt.Frames(88);  // 1.47 s
    EXPECT_EQ(finished, 0);
    EXPECT_GT(Bar()->GetDisplayedValue(), 100) << "counting up";
    // Each icon pops in for 0.75 s and flies 0.5 s, icon i starting 0.07 i s after the first: the
    // first three have landed (by 1.39 s) and the last is on its way (until 1.53 s).
    EXPECT_LE(Data(coins)->runningUnitRoutinesDic.size(), 2u) << "icons land on real time";
    // Landings fall at 1.25, 1.32, 1.39, 1.46 and 1.53 s. At 1.47 s the fourth is so close to its
    // end that it may or may not have been removed, so one or two flights are accepted.
    EXPECT_GE(Data(coins)->runningUnitRoutinesDic.size(), 1u);
    // 96 frames in all are 1.6 s, past the last landing and the end of the run at 1.53 s.
    rt.Frames(8);
    EXPECT_TRUE(Data(coins)->runningUnitRoutinesDic.empty());
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(Data(coins)->heldVisualUnits.empty());
    EXPECT_FALSE(Data(coins)->isUnitAnimationPlaying);
    // The callback comes before the bar is done: the count-up goes on after the run, and the
    // canvas gets its order back when that has closed.
    rt.Frames(90);  // the count-up's closing wait
    EXPECT_EQ(Bar()->GetAmountTXT()->text, "150");
    EXPECT_FALSE(BarCanvas()->overrideSorting);
    EXPECT_EQ(BarCanvas()->sortingOrder, 48) << "restored";
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(FlightsTest, OverlappingRunsBothCallBackAndTheIconsComeBackForReuse) {
    coins->Add(30, true);
    int finished = 0;
    flights->Play(coins, 10, std::nullopt, [&] { ++finished; });
    flights->Play(coins, 20, std::nullopt, [&] { ++finished; });
    // 10 units make one icon and 20 make two; both runs hold theirs together in the one record.
    EXPECT_EQ(Data(coins)->heldVisualUnits.size(), 3u);
    EXPECT_EQ(Data(coins)->animationsPlayed, 2);
    rt.Frames(200);
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(Bar()->GetAmountTXT()->text, "130");
    // Taken after both runs have ended, when the pool has grown to what they needed together.
    const size_t made = Icons("CoinIcons");

    // This run needs two icons, no more than were used before. The empty callback shows that a
    // caller need not pass one.
    flights->Play(coins, 20, std::nullopt, {});
    rt.Frames(200);
    EXPECT_EQ(Icons("CoinIcons"), made) << "no icon is made once the pool has grown";
}

TEST_F(FlightsTest, ACurrencyWithoutABarCallsBackAtOnce) {
    // A plain saved number that the handler has no record or bar for. The callback must still
    // come, and within the call, or a caller waiting for it would be stuck.
    NorvoKit::ScriptableFloat* keys = Number("Keys");
    int finished = 0;
    flights->Play(keys, 5, std::nullopt, [&] { ++finished; });
    EXPECT_EQ(finished, 1);
    rt.World().Destroy(At<engine::Transform>(ui, "Bar")->GetGameObject());
    // The frame lets the destruction take effect; the coins still have their record and icons, but
    // the bar registered for them is gone.
    rt.Frames(1);
    flights->Play(coins, 5, std::nullopt, [&] { ++finished; });
    EXPECT_EQ(finished, 2) << "the registered bar no longer exists";
}

TEST_F(FlightsTest, ASceneLoadCancelsTheFlightWithoutCallingBack) {
    coins->Add(40, true);
    int finished = 0;
    flights->Play(coins, 40, std::nullopt, [&] { ++finished; });
    // After 0.5 s the icons are still popping in, so all four are held when the load arrives.
    rt.Frames(30);
    // The event is raised by hand and no scene is really loaded, so the bar survives and its state
    // after the cancel can be read.
    engine::SceneManager::sceneLoaded.Invoke(engine::SceneManager::GetActiveScene());
    EXPECT_TRUE(Data(coins)->heldVisualUnits.empty());
    EXPECT_FALSE(BarCanvas()->overrideSorting);
    EXPECT_EQ(BarCanvas()->sortingOrder, 48);
    // The bar goes straight to the currency's real value, as no icons will arrive to count it up.
    EXPECT_EQ(Bar()->GetAmountTXT()->text, "140") << "the saved value";
    // Over three seconds, well past the time the run would have ended, to show that no late
    // callback comes.
    rt.Frames(200);
    EXPECT_EQ(finished, 0);
}

TEST_F(FlightsTest, AnOnDemandBarIsHeldWhileCurrencyFliesToItAndAStaticOneNever) {
    auto* bars = DynamicCurrencyBarFetcher::Instance.Get();
    ASSERT_NE(bars, nullptr);
    gems->Add(10, true);
    // No start position and no callback are given; both can be left out.
    flights->Play(gems, 10);
    rt.Frames(2);
    // Being held keeps the on-demand bar from going away before the icons have reached it.
    EXPECT_TRUE(bars->IsBarHeld(gems));
    EXPECT_EQ(At<ScriptableFloatUIText>(ui, "GemBar")->GetAmountTXT()->text, "5") << "counts up from the old value";
    // Four seconds cover the flight, the count-up and its closing wait; the bar must be released
    // by then, or it would stay on screen.
    rt.Frames(240);
    EXPECT_FALSE(bars->IsBarHeld(gems)) << "released after the count-up";
    EXPECT_EQ(At<ScriptableFloatUIText>(ui, "GemBar")->GetAmountTXT()->text, "15");

    // The same check for the static coins bar; asking the bars service for a bar it does not list
    // would show up as a warning.
    flights->Play(coins, 10);
    rt.Frames(2);
    EXPECT_FALSE(bars->IsBarHeld(coins));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0) << "a static bar never goes through the bars service";
}

TEST_F(FlightsTest, ALaterAssignerTakesTheTargetAndGivesItBackWhenDisabled) {
    // A second bar for the same currency, as when a screen with its own bar opens over the first;
    // its assigner takes the target while it is being built.
    engine::GameObject* other = Build(Canvas(R"([{"name": "LevelBar", "components": [{"type": "UI.RectTransform"},
        {"type": "ScriptableFloatUIText", "scriptableFloat": "Test/Coins"},
        {"type": "ConsumableAnimationHandlerBarAssigner", "consumableBar": "LevelBar"}]}])"));
    auto* levelBar = At<ScriptableFloatUIText>(other, "LevelBar");
    EXPECT_EQ(flights->GetConsumableBar(coins), levelBar);
    // Switching the object off is enough to give the target back; a later flight would otherwise
    // head for a bar that is not shown.
    levelBar->GetGameObject()->SetActive(false);
    EXPECT_EQ(flights->GetConsumableBar(coins), Bar()) << "the displaced bar is the target again";
}

}  // namespace
