// The collected-loot counter: a streak of one kind, a switch of kind, a pickup while it hides and
// a bulk collection, driven by the kinds' collected events.

#include <gtest/gtest.h>

#include "engine/time/Time.h"
#include "rewards/loot/CollectedLootAnnouncer.h"
#include "tests/kit/widgets/WidgetFixture.h"

namespace {

// Puts the counter on a canvas with a text and an icon and drives it through the kinds' events
// alone, so no pools, units or collectors are needed.
class LootCounterTest : public WidgetFixture {
protected:
    LootCounterTest() {
        // Gem gets assets like the others but is left out of the announcer's list below, which
        // makes it the unwatched kind.
        for (const char* kind : {"Coin", "Skull", "Gem"}) {
            rt.WriteResource(std::string("Items/") + kind + ".asset.json",
                             std::string(R"({"type": "ItemData", "itemIcon": ")") + kind + "Icon\"}");
            rt.WriteResource(std::string("Kinds/") + kind + ".asset.json",
                             std::string(R"({"type": "LootData", "itemData": "Items/)") + kind + "\"}");
        }
        // The element starts hidden and takes 0.5 s to hide; the tests' frame counts depend on
        // that duration.
        root = Build(Canvas(R"([{"name": "Counter", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"},
            {"type": "UI.UIElement", "startVisible": false, "hideAnimation": {"duration": 0.5}},
            {"type": "CollectedLootAnnouncer", "textUIE": "Counter", "collectedCountText": "Counter/Text",
             "itemImg": "Counter/Icon", "itemLootData": ["Kinds/Coin", "Kinds/Skull"]}],
          "children": [{"name": "Text", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
                       {"name": "Icon", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}]}]}])"));
        rt.Frames(1);
    }
    // Raises what a collector raises when a flight starts. No saved number changes.
    static void Pick(const char* kind) {
        LootData* k = engine::Resources::Load<LootData>(std::string("Kinds/") + kind);
        k->OnCollected.Invoke(k);
    }
    std::string Text() { return At<engine::Text>(root, "Counter/Text")->text; }
    std::string Icon() { return At<engine::UiImage>(root, "Counter/Icon")->sprite; }
    // Turns false as soon as the hide begins, not when its animation ends.
    bool Visible() { return At<engine::UIElement>(root, "Counter")->IsVisible(); }
    engine::GameObject* root = nullptr;
};

TEST_F(LootCounterTest, AStreakCountsUpAndTheCounterHidesThreeSecondsAfterTheLastPickup) {
    std::vector<std::string> shown;
    for (int i = 0; i < 5; ++i) {
        Pick("Coin");
        // Read before any frame runs: the text changes within the event itself.
        shown.push_back(Text());
        rt.Frames(10);
    }
    EXPECT_EQ(shown, std::vector<std::string>({"+1", "+2", "+3", "+4", "+5"}));
    EXPECT_EQ(Icon(), "CoinIcon");
    EXPECT_TRUE(Visible());
    // By the next check 220 frames, about 3.7 s, have passed since the first pickup; the counter
    // still shows because each pickup restarts the wait.
    rt.Frames(170);  // 2.83 s after the fifth
    EXPECT_TRUE(Visible());
    rt.Frames(15);
    EXPECT_FALSE(Visible());
    // 40 frames are 0.67 s, longer than the 0.5 s hide, and the count is cleared only at its end.
    rt.Frames(40);
    EXPECT_EQ(Text(), "0") << "reset once hidden";
    Pick("Coin");
    EXPECT_EQ(Text(), "+1");
}

TEST_F(LootCounterTest, AnotherKindSwitchesTheIconAndStartsAgainAtOne) {
    std::vector<std::pair<std::string, std::string>> shown;
    // The last coin shows +1, not +2: a switch drops the old streak instead of remembering it for
    // each kind.
    for (const char* kind : {"Coin", "Skull", "Coin"}) {
        Pick(kind);
        shown.emplace_back(Text(), Icon());
    }
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{{"+1", "CoinIcon"}, {"+1", "SkullIcon"}, {"+1", "CoinIcon"}}));
    Pick("Gem");
    EXPECT_EQ(Text(), "+1") << "a kind it does not watch changes nothing";
}

TEST_F(LootCounterTest, APickupWhileTheCounterHidesShowsItAgainAndCountsOn) {
    Pick("Coin");
    Pick("Coin");
    // 190 frames are 3.17 s: the 3 s wait is over, but the hide runs until 3.5 s, so the count of
    // 2 is still held.
    rt.Frames(190);  // hiding
    ASSERT_FALSE(Visible());
    Pick("Coin");
    EXPECT_TRUE(Visible());
    EXPECT_EQ(Text(), "+3");
    // If the interrupted hide still finished, it would reset the text to 0 within these 0.67 s.
    rt.Frames(40);  // past the end of the first hide: the restarted wait holds the count
    EXPECT_EQ(Text(), "+3");
}

TEST_F(LootCounterTest, EveryUnitOfABulkCollectionCounts) {
    // No frame runs between the pickups, so events raised in one frame must not be merged into
    // one.
    for (int i = 0; i < 30; ++i) Pick("Coin");
    EXPECT_EQ(Text(), "+30");
}

}  // namespace
