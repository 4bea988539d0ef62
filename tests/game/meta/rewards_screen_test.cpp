// The rewards screen: the saved queue across a restart, claiming in order and waiting for the
// flights, the pause before the next batch, no screen inside a level, bad saved data.

#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/SceneManager.h"
#include "kit/core/TimeMachine.h"
#include "kit/progression/ProgressManager.h"
#include "meta/presentation/ConsumableAnimationHandler.h"
#include "meta/presentation/RewardsScreen.h"
#include "tests/game/meta/MetaFixture.h"
#include "tests/kit/progression/ProgressionFixture.h"

namespace {

using engine::PlayerPrefs;

// The screen with `slots` award slots (and a coin flight when `withFlights`); `p` prefixes paths.
std::string ScreenObjects(const std::string& p, int slots, bool withFlights) {
    // Builds the objects as JSON text to go inside a list of children. `p` is empty when the
    // canvas is the root that paths start from, and "Canvas/" when the canvas is itself an object
    // in a scene.
    std::string slotList, slotObjects;
    for (int i = 0; i < slots; ++i) {
        const std::string n = "Slot" + std::to_string(i);
        // Commas come before an entry, from the second on, so the list is valid JSON for any
        // number of slots, including none.
        slotList += (i ? ", \"" : "\"") + p + "Rewards/" + n + "\"";
        // Slots stand 100 apart from -150. The text starts with a comma because the slots follow
        // the Claim button in the same list of children.
        slotObjects += R"(, {"name": ")" + n + R"(", "components": [{"type": "UI.RectTransform", "anchoredPosition": [)" +
                       std::to_string(-150 + 100 * i) + R"(, 0]}, {"type": "ItemSlot", "quantityTxt": ")" + p + "Rewards/" + n +
                       R"(/Quantity"}], "children": [{"name": "Quantity", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]}]})";
    }
    std::string flights;
    if (withFlights)
        flights = R"({"name": "Flights", "components": [{"type": "UI.RectTransform"}, {"type": "ConsumableAnimationHandler",
            "consumableAnimationData": [{"consumable": "Test/Coins", "iconsPool": {"pool": [")" + p + R"(Flights/Icon"], "poolHolder": ")" + p +
                  R"(Flights", "flexibleSize": true}}]}],
            "children": [{"name": "Icon", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}]}]},
          {"name": "Bar", "components": [{"type": "UI.RectTransform", "anchoredPosition": [0, 400]},
            {"type": "ScriptableFloatUIText", "scriptableFloat": "Test/Coins", "amountTXT": ")" + p + R"(Bar/Amount", "iconRT": ")" + p + R"(Bar"},
            {"type": "ConsumableAnimationHandlerBarAssigner", "consumableBar": ")" + p + R"(Bar"}],
           "children": [{"name": "Amount", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]}]},)";
    // The two test batches are 30 coins with 2.7 gems, then 5 gems. The fraction shows where an
    // amount is cut, and the shorter second batch shows whether a slot left over from the first is
    // turned off.
    return flights + R"({"name": "Rewards", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"},
        {"type": "UI.UIElement", "startVisible": false, "useUnscaledTime": true},
        {"type": "UI.UIElementGroup", "startVisible": false, "elements": [")" + p + R"(Rewards"]},
        {"type": "RewardsScreen", "currencies": ["Test/Coins", "Test/Gems"], "screenUIEG": ")" + p + R"(Rewards",
         "claimBtn": ")" + p + R"(Rewards/Claim", "awardSlots": [)" + slotList + R"(],
         "batches_TEST": [{"awards": [{"type": "Test/Coins", "amount": 30}, {"type": "Test/Gems", "amount": 2.7}]},
                          {"awards": [{"type": "Test/Gems", "amount": 5}]}]}],
       "children": [{"name": "Claim", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}, {"type": "NorvoKit.UI.QButton"}]})" +
           slotObjects + "]}";
}

// Fixture with an empty store and two currencies at zero. The currencies outlive a reopened
// screen, so a test can tell the saved queue from what has already been paid out.
class RewardsTest : public MetaFixture {
protected:
    RewardsTest() {
        PlayerPrefs::DeleteAll();
        // The id is what a saved award is stored under and found by again, so it has to match the
        // names in the saved keys.
        coins = MakeCurrency("Coins", 0, R"("id": "Coins")");
        gems = MakeCurrency("Gems", 0, R"("id": "Gems")");
    }
    RewardsScreen* Open(int slots = 4, bool withFlights = false) {
        // Stands in for a restart: the old screen is destroyed and given a frame to go before the
        // next is built, so the new one can know the queue only from the store.
        if (ui) rt.World().Destroy(ui);
        rt.Frames(1);
        ui = Build(Canvas("[" + ScreenObjects("", slots, withFlights) + "]"));
        rt.Frames(1);
        return RewardsScreen::Instance.Get();
    }
    bool Shown() { return At<engine::UIElementGroup>(ui, "Rewards")->IsVisible(); }
    bool SlotOn(int i) { return ui->GetTransform()->Find("Rewards/Slot" + std::to_string(i))->GetGameObject()->ActiveSelf(); }
    std::string Quantity(int i) { return At<engine::Text>(ui, "Rewards/Slot" + std::to_string(i) + "/Quantity")->text; }
    Currency *coins = nullptr, *gems = nullptr;
    engine::GameObject* ui = nullptr;
};

TEST_F(RewardsTest, TheQueueComesBackAfterARestartInOrderWithWholeAmounts) {
    RewardsScreen* screen = Open();
    EXPECT_FALSE(Shown()) << "nothing queued";
    // Queues both test batches at once, hence the count of 2.
    screen->RegisterNewBatch_TEST();
    EXPECT_FALSE(Shown()) << "queuing does not show the screen";
    EXPECT_EQ(PlayerPrefs::GetInt("Rewards_Batches_Count"), 2);
    // Keys hold the batch index, then the award index: batch 0, award 1 is the gems of the first
    // batch.
    EXPECT_EQ(PlayerPrefs::GetString("Rewards_Batches_0_Award_1_Id"), "Gems");
    EXPECT_EQ(PlayerPrefs::GetInt("Rewards_Batches_0_Award_1_Amount"), 2) << "truncated";

    screen = Open();  // a new launch reads the store
    ASSERT_EQ(screen->rewardsBatches.size(), 2u);
    ASSERT_EQ(screen->rewardsBatches[0].awards.size(), 2u);
    EXPECT_EQ(screen->rewardsBatches[0].awards[0].GetFloat(), coins);
    // The store keeps whole numbers, so 2.7 gems come back as 2. The fraction is lost only through
    // a restart.
    EXPECT_FLOAT_EQ(screen->rewardsBatches[0].awards[1].GetChangeAmount(false), 2);
    EXPECT_EQ(screen->rewardsBatches[1].awards[0].GetFloat(), gems);

    screen->ShowScreen();
    EXPECT_TRUE(Shown());
    // The first batch has two awards for four slots: one slot for each award, in order, and the
    // rest switched off.
    EXPECT_TRUE(SlotOn(0));
    EXPECT_TRUE(SlotOn(1));
    EXPECT_FALSE(SlotOn(2));
    EXPECT_EQ(Quantity(0), "30");
}

TEST_F(RewardsTest, ClaimingAddsAtOnceWaitsForTheFlightsThenShowsTheNextBatchAfterAPause) {
    // The flight objects cover coins only. They give the claim something to wait for before the
    // screen may close.
    RewardsScreen* screen = Open(4, true);
    NorvoKit::TimeMachine::SetTimeScale("test", 0);  // the claim runs on real time
    screen->RegisterNewBatch_TEST();
    screen->ShowScreen();
    rt.Frames(20);
    screen->ClaimAwards();
    // No frame has run since the claim, so all four checks hold from its start: amounts added,
    // batch out of the store, button off. A restart during the flights would not bring this batch
    // back to be claimed again.
    EXPECT_FLOAT_EQ(coins->GetValue(), 30) << "added when the claim starts";
    EXPECT_FLOAT_EQ(gems->GetValue(), 2.7f) << "a batch queued in this session keeps its exact amount";
    EXPECT_EQ(PlayerPrefs::GetInt("Rewards_Batches_Count"), 1) << "the batch has left the store";
    // Stays off until the next batch is shown, so a second press can't claim while the first claim
    // is still running.
    EXPECT_FALSE(At<NorvoKit::UI::QButton>(ui, "Rewards/Claim")->interactable);
    rt.Frames(60);
    EXPECT_TRUE(Shown()) << "the coins are still flying";
    // Runs up to the frame on which the screen hides, within a limit of 240, so that the pause
    // below is measured from there however long the flights take.
    ASSERT_TRUE(rt.RunUntil([&] { return !Shown(); }, 240));
    // 20 frames are 0.33 seconds, inside the pause of 0.5; the next 20 make 0.67, past it.
    rt.Frames(20);
    EXPECT_FALSE(Shown()) << "half a second's pause";
    rt.Frames(20);
    EXPECT_TRUE(Shown()) << "the next batch";
    EXPECT_TRUE(At<NorvoKit::UI::QButton>(ui, "Rewards/Claim")->interactable);
    EXPECT_FALSE(SlotOn(1));
    screen->ClaimAwards();
    // 2.7 from the first batch and 5 from this one.
    EXPECT_FLOAT_EQ(gems->GetValue(), 7.7f);
    // Two seconds, well beyond the usual pause, to see that an empty queue does not open the
    // screen again.
    rt.Frames(120);
    EXPECT_FALSE(Shown()) << "nothing left";
    EXPECT_EQ(PlayerPrefs::GetInt("Rewards_Batches_Count"), 0);
    NorvoKit::TimeMachine::RemoveAllTimeScaleControls();
}

TEST_F(RewardsTest, BadSavedAwardsAreDroppedAndLongBatchesSplitToTheSlots) {
    // Three saved batches for a screen with two slots. Batch 0 names an unknown currency, so
    // nothing of it is left; batch 1 has three awards, of 10, 11 and 12, and becomes two and one;
    // batch 2 stays whole. That makes three again, though not the same three.
    PlayerPrefs::SetInt("Rewards_Batches_Count", 3);
    PlayerPrefs::SetInt("Rewards_Batches_0_Count", 1);
    PlayerPrefs::SetString("Rewards_Batches_0_Award_0_Id", "Diamonds");
    PlayerPrefs::SetInt("Rewards_Batches_0_Award_0_Amount", 9);
    PlayerPrefs::SetInt("Rewards_Batches_1_Count", 3);
    for (int j = 0; j < 3; ++j) {
        PlayerPrefs::SetString("Rewards_Batches_1_Award_" + std::to_string(j) + "_Id", j == 1 ? "Gems" : "Coins");
        PlayerPrefs::SetInt("Rewards_Batches_1_Award_" + std::to_string(j) + "_Amount", 10 + j);
    }
    PlayerPrefs::SetInt("Rewards_Batches_2_Count", 1);
    PlayerPrefs::SetString("Rewards_Batches_2_Award_0_Id", "Gems");
    PlayerPrefs::SetInt("Rewards_Batches_2_Award_0_Amount", 4);

    log.Clear();
    rt.WriteResource("BadQueue.template.json", "{\"root\": " + Canvas("[" + ScreenObjects("", 2, false) + "]") + "}");
    // No frame runs before the checks, so reading, mending and saving the queue must all happen
    // while the screen is being created.
    ui = engine::Instantiate(engine::Resources::LoadTemplate("BadQueue"));
    RewardsScreen* screen = RewardsScreen::Instance.Get();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "RewardsScreen: a saved award names no currency (\"Diamonds\"); it is dropped."));
    log.Clear();
    ASSERT_EQ(screen->rewardsBatches.size(), 3u) << "the empty batch dropped, the long one split in two";
    EXPECT_EQ(screen->rewardsBatches[0].awards.size(), 2u);
    EXPECT_EQ(screen->rewardsBatches[1].awards.size(), 1u);
    // 12 was the last award of the long batch: the split keeps the order and puts the remainder
    // straight after, ahead of the next saved batch.
    EXPECT_FLOAT_EQ(screen->rewardsBatches[1].awards[0].GetChangeAmount(false), 12);
    EXPECT_EQ(PlayerPrefs::GetInt("Rewards_Batches_Count"), 3) << "the mended queue is written back";

    // Registration splits too, and drops a target that is no currency.
    NorvoKit::ScriptableFloat* plain = Number("Plain");
    FloatChange a, b, c;
    a.SetFloat(coins), a.SetAmount(1);
    b.SetFloat(plain), b.SetAmount(1);
    c.SetFloat(gems), c.SetAmount(1);
    // Without `b` three awards remain, and two slots split them into two and one. They join the
    // three batches already queued, at indices 3 and 4.
    screen->RegisterBatch({a, b, c, a});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "RewardsScreen: an award whose target is no currency is dropped."));
    log.Clear();
    ASSERT_EQ(screen->rewardsBatches.size(), 5u);
    EXPECT_EQ(screen->rewardsBatches[3].awards.size(), 2u);
    EXPECT_EQ(screen->rewardsBatches[4].awards.size(), 1u);
}

// The screen shows on scene loads outside levels only.
class RewardsInLevelTest : public kittest::ProgressionTest {
protected:
    RewardsInLevelTest() { PlayerPrefs::DeleteAll(); }
};

TEST_F(RewardsInLevelTest, ALevelSceneLoadShowsNothingAndTheHomesShowsTheQueue) {
    for (const char* c : {"Coins", "Gems"})
        rt.WriteResource(std::string("Test/") + c + ".asset.json", R"({"type": "Currency", "itemData": "Test/Item", "id": ")" + std::string(c) + "\"}");
    rt.WriteResource("Test/Item.asset.json", R"({"type": "ItemData", "itemName": "Coins"})");
    // One batch of 5 coins is saved before launch, so the queue is waiting when the first scene
    // with a screen loads.
    PlayerPrefs::SetInt("Rewards_Batches_Count", 1);
    PlayerPrefs::SetInt("Rewards_Batches_0_Count", 1);
    PlayerPrefs::SetString("Rewards_Batches_0_Award_0_Id", "Coins");
    PlayerPrefs::SetInt("Rewards_Batches_0_Award_0_Amount", 5);
    Build(4);
    // In a scene file the canvas is an object with a name, so the paths start with "Canvas/".
    const std::string scene = R"({"objects": [{"name": "Canvas", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"}],
        "children": [)" + ScreenObjects("Canvas/", 2, false) + "]}]}";
    // Level and home get the same content, so a difference in what is shown can come only from
    // which of them was loaded.
    rt.WriteData("scenes/Level1.scene.json", scene);
    rt.WriteData("scenes/Home.scene.json", scene);
    Launch(R"("Level1IndexInBuild": 2)");
    NorvoKit::ProgressManager::LoadLevel(1);
    rt.Frames(3);
    // Searches anew on each call, because a scene load brings its own screen and a pointer kept
    // from the level would be stale at home.
    auto shown = [&] { return rt.World().FindObjectOfType<RewardsScreen>()->screenUIEG->IsVisible(); };
    EXPECT_FALSE(shown());
    // The queue was left untouched by the level, so the same batch is there to be shown here.
    NorvoKit::ProgressManager::GoToHome();
    rt.Frames(3);
    EXPECT_TRUE(shown());
}

}  // namespace
