// The player level-up partition and screen, and the next-hero partitions, in a small level: kills
// become experience with the carry and the kill count reset, a second showing adding only new
// kills, the OK wait; HandleRewardsAt for listed, beyond-last and unlisted levels with slots adding
// up; the next-hero rules, the medal bar's count-up, cap and ready state.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/Resources.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "kit/core/ScriptableFloat.h"
#include "level/modes/EnemiesManager.h"
#include "rewards/endscreen/HeroPartitions.h"
#include "rewards/endscreen/LevelEndScreen.h"
#include "rewards/endscreen/LevelEndScreenNew.h"
#include "rewards/endscreen/LevelUpPartition.h"
#include "rewards/endscreen/LevelUpScreen.h"
#include "tests/game/run/LevelFixture.h"

namespace {

// Runs the end-of-level reward flow inside a small level. The first fixture writes the experience,
// level and currency assets, then opens a level whose end screen holds the level-up partition;
// ending the level turns the director's kills into experience, and a gained level shows the
// partition and pays its rewards. The second fixture builds on it with a roster of heroes and a
// screen that plays an intro partition before a medal bar. Assets and preferences are written
// before the level opens, and results are read back through the same loaded numbers. The closing
// tests check text and duration helpers without a level.
NorvoKit::ScriptableFloat* Saved(const std::string& path) { return engine::Resources::Load<NorvoKit::ScriptableFloat>(path); }

class LevelUpTest : public gametest::LevelTest {
protected:
    // Writes the assets ahead of any level, since the objects a level creates refer to them by
    // path. The level starts at 1, which the expected levels below count from.
    LevelUpTest() {
        for (const char* n : {"Player/Exp", "Currencies/Coins", "Currencies/Gems", "Currencies/Medals"})
            rt.WriteResource(std::string(n) + ".asset.json", R"({"type": "NorvoKit.ScriptableFloat"})");
        rt.WriteResource("Player/Level.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "defaultValue": 1})");
        // 30 experience a level.
        rt.WriteResource("Player/Link.asset.json", R"({"type": "ScriptableFloatsEquationLink", "level": "Player/Level",
          "experience": "Player/Exp", "linkingEquation": {"startValue": 30, "coefficient": 0}})");
    }
    // The extra text lands inside the LevelUpScreen component, after its last field, so it must
    // begin with a comma. The brace that follows closes whatever object is open, so a caller may
    // end this component itself and begin another one, leaving that one's last brace off.
    void Open(const std::string& screenFields = "") {
        const std::string slot = R"({"name": "Slot", "components": [{"type": "UI.RectTransform"},
          {"type": "IconTextSlot", "amount": "Screen/LevelUp/Slot/Amount"}],
          "children": [{"name": "Amount", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]}]})";
        // The partition and the level-up screen sit on the same object, which also serves as the
        // parent for reward slots, so hiding the partition hides them together.
        OpenLevel(std::string(gametest::kHero) + "," + gametest::kCameraRig + "," + gametest::kHudCanvas + "," + HubObject() +
                  R"(,{"name": "Director", "components": [{"type": "EnemiesManager", "activateOnStart": false}]},
                  {"name": "Screen", "components": [{"type": "LevelEndScreenNew", "partitions": ["Screen/LevelUp"]}],
                   "children": [{"name": "LevelUp", "components": [{"type": "UI.RectTransform"},
                     {"type": "LevelUpPartition", "playerLvlLink": "Player/Link", "playerLevelUpScreen": "Screen/LevelUp",
                      "playerLevelScreenOkBTN": "Screen/LevelUp/Ok"},
                     {"type": "LevelUpScreen", "levelSF": "Player/Level", "levelTxt": "Screen/LevelUp/Text",
                      "slotTemplate": "Screen/LevelUp/Slot", "rewardsScrollerContent": "Screen/LevelUp")" +
                  screenFields + R"(}],
                    "children": [{"name": "Text", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
                      {"name": "Ok", "components": [{"type": "UI.RectTransform"}, {"type": "NorvoKit.UI.QButton"}]},)" +
                  slot + "]}]}");
    }
    static EnemiesManager* Director() { return EnemiesManager::BaseInstance.Get(); }
    static LevelEndScreenNew* Screen() { return engine::World::Current()->FindObjectOfType<LevelEndScreenNew>(); }
    // Passing true includes inactive objects, which is needed because the partition's object is
    // switched off when no level was gained.
    static LevelUpPartition* Partition() { return engine::World::Current()->FindObjectOfType<LevelUpPartition>(true); }
    // Finds active objects alone, so call it while the LevelUp object is on, as it is straight
    // after Open.
    static LevelUpScreen* LevelScreen() { return engine::World::Current()->FindObjectOfType<LevelUpScreen>(); }
};

TEST_F(LevelUpTest, KillsBecomeExperienceWithTheCarryAndAreSpentOnce) {
    Open();
    Saved("Player/Exp")->Set(0);
    // Set by hand in place of real kills. At one experience a kill, 40 pays the 30 for level 2 and
    // leaves 10.
    Director()->killsCount = 40;  // 30 for a level, 10 carried
    Hub()->FailLevel();
    EXPECT_EQ(Saved("Player/Level")->GetValue(), 2);
    EXPECT_EQ(Saved("Player/Exp")->GetValue(), 10);
    // The count goes back to zero once converted, so showing the screen again cannot pay for the
    // same kills twice.
    EXPECT_EQ(Director()->GetKillsCount(), 0);
    ASSERT_EQ(Screen()->currentlyPlayingPartition.Get(), Partition()) << "a rise shows the level-up";
    EXPECT_EQ(engine::World::Current()->Find("Screen/LevelUp/Text")->GetComponent<engine::Text>()->text, "2");
    // Nothing but the button may end this partition, so it must still be playing after these
    // frames.
    rt.Frames(30);
    EXPECT_EQ(Screen()->currentlyPlayingPartition.Get(), Partition()) << "it waits for OK";
    engine::World::Current()->Find("Screen/LevelUp/Ok")->GetComponent<NorvoKit::UI::QButton>()->Press();
    // The end screen closes in the frames after the press, not within it.
    rt.Frames(2);
    EXPECT_FALSE(Screen()->IsShowing());

    // After a revive, only the kills made since count; 15 more do not reach the next level.
    Director()->killsCount = 15;
    // Ends the level a second time: 10 carried plus 15 new kills make 25, still short of 30, so
    // the level stays at 2.
    NorvoKit::ProgressManager::QuitCurrentLevel();
    EXPECT_EQ(Saved("Player/Exp")->GetValue(), 25);
    EXPECT_EQ(Saved("Player/Level")->GetValue(), 2);
    EXPECT_FALSE(Partition()->GetGameObject()->ActiveSelf()) << "no rise, no level-up";
}

TEST_F(LevelUpTest, RewardsOfListedBeyondLastAndUnlistedLevelsAddUpInOneSlotPerNumber) {
    Open(R"(, "specificLevelRewards": [
        {"Level": 2, "Rewards": [{"Icon": "Coin", "Reward": {"type": "Currencies/Coins", "amount": 20}}]},
        {"Level": 5, "Rewards": [{"Icon": "Coin", "Reward": {"type": "Currencies/Coins", "amount": 40}},
                                 {"Icon": "Gem", "Reward": {"type": "Currencies/Gems", "amount": 3}}]},
        {"Level": 10, "Rewards": [{"Icon": "Gem", "Reward": {"type": "Currencies/Gems", "amount": 9}}]}],
      "recurringLevelRewards": [{"Icon": "Coin", "Reward": {"type": "Currencies/Coins", "amount": 50}, "IncreasePerLevel": 10}])");
    LevelUpScreen* screen = LevelScreen();
    // The highest listed level decides where the recurring rewards begin, so the cases below mean
    // nothing unless it is 10.
    ASSERT_EQ(screen->lastSpecifiedLevel, 10);
    struct Case {
        int level;
        // Running totals, so the order of the cases matters. Level 12 lies 2 past the last listed
        // one and pays 50 + 2 * 10 = 70 coins; level 5 adds 40 coins and 3 gems; level 7 is
        // unlisted but below 10 and adds nothing; level 2 adds 20 coins.
        float coins, gems;
    } cases[] = {{12, 70, 0}, {5, 110, 3}, {7, 110, 3}, {2, 130, 3}};
    for (const Case& c : cases) {
        screen->HandleRewardsAt(c.level);
        EXPECT_EQ(Saved("Currencies/Coins")->GetValue(), c.coins) << c.level;
        EXPECT_EQ(Saved("Currencies/Gems")->GetValue(), c.gems) << c.level;
    }
    // Stops the test here on a wrong count, since the next lines index both slots. Coins come
    // first because they were granted first, and their slot shows the sum 70 + 40 + 20 = 130.
    ASSERT_EQ(screen->slots.size(), 2u) << "one slot per saved number";
    EXPECT_EQ(screen->slots[0]->amount->text, "130");
    EXPECT_EQ(screen->slots[1]->amount->text, "3");
}

TEST_F(LevelUpTest, TheRewarderGrantsEveryLevelGainedAtOnce) {
    // The passed text closes the LevelUpScreen component after its rewards and opens a rewarder
    // next to it, whose closing brace Open supplies.
    Open(R"(, "specificLevelRewards": [{"Level": 2, "Rewards": [{"Icon": "Coin", "Reward": {"type": "Currencies/Coins", "amount": 20}}]},
        {"Level": 3, "Rewards": [{"Icon": "Coin", "Reward": {"type": "Currencies/Coins", "amount": 30}}]}]},
      {"type": "PlayerLevelUpRewarder", "levelSF": "Player/Level", "levelUpScreen": "Screen/LevelUp")");
    // 60 is two needs of 30, so one change lifts the level from 1 to 3. Both levels must pay, 20 +
    // 30 = 50 coins; paying just for the level reached would give 30. No end screen is involved.
    Saved("Player/Exp")->Add(60);  // two levels
    EXPECT_EQ(Saved("Player/Level")->GetValue(), 3);
    EXPECT_EQ(Saved("Currencies/Coins")->GetValue(), 50);
}

// --- Next hero --------------------------------------------------------------------------------

class NextHeroTest : public LevelUpTest {
protected:
    // A roster of three heroes: the first owned; `introOnSecond` gives the first locked one an intro.
    void Roster(bool introOnSecond) {
        rt.WriteResource("Heroes/Intro.template.json", R"({"root": {"name": "Intro"}})");
        rt.WriteResource("Heroes/Time.asset.json", R"({"type": "Engine.Timeline", "duration": 0.5})");
        for (const char* h : {"A", "B", "C"}) {
            // An unlocked number of 1 marks a hero as owned, so A is owned while B and C are
            // locked.
            rt.WriteResource(std::string("Heroes/") + h + "Unlocked.asset.json",
                             std::string(R"({"type": "NorvoKit.ScriptableFloat", "defaultValue": )") + (h[0] == 'A' ? "1" : "0") + "}");
            // C has an intro in either setup, which lets a test tell stopping at the first locked
            // hero from searching on for one with an intro.
            const bool intro = h[0] == 'C' || (h[0] == 'B' && introOnSecond);
            rt.WriteResource(std::string("Heroes/") + h + ".asset.json",
                             std::string(R"({"type": "PlayableCharacter", "unlockedSF": "Heroes/)") + h + R"(Unlocked",
                               "heroMedalsPrice": {"type": "Currencies/Medals", "amount": 30})" +
                                 (intro ? R"(, "introGO": "Heroes/Intro", "introTimeline": "Heroes/Time")" : "") + "}");
        }
        rt.WriteResource("Heroes/Roster.asset.json",
                         R"({"type": "PlayableCharactersContainer", "characters": ["Heroes/A", "Heroes/B", "Heroes/C"]})");
    }
    // The intro is listed before the bar, and the screen plays its partitions in that order. Call
    // Roster first, as both partitions load it by path.
    void OpenHero() {
        OpenLevel(std::string(gametest::kHero) + "," + gametest::kCameraRig + "," + gametest::kHudCanvas + "," + HubObject() +
                  R"(,{"name": "Screen", "components": [{"type": "LevelEndScreenNew", "partitions": ["Screen/Intro", "Screen/Bar"]}],
                   "children": [{"name": "Intro", "components": [{"type": "NextHeroIntroPartition", "charactersContainer": "Heroes/Roster"}]},
                     {"name": "Bar", "components": [{"type": "UI.RectTransform"}, {"type": "NextHeroPartition",
                       "charactersContainer": "Heroes/Roster", "nextCharacterPriceProgress": "Screen/Bar/Text",
                       "levelEndScreen": "Screen"}],
                      "children": [{"name": "Text", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]}]}]})");
    }
    static NextHeroPartition* Bar() { return engine::World::Current()->FindObjectOfType<NextHeroPartition>(true); }
    static std::string BarText() { return engine::World::Current()->Find("Screen/Bar/Text")->GetComponent<engine::Text>()->text; }
};

TEST_F(NextHeroTest, AFirstLockedHeroWithoutAnIntroHidesBothHeroPartitions) {
    Roster(false);
    OpenHero();
    // B is the first locked hero and has no intro, so the answer is null although C, further on,
    // has one.
    EXPECT_EQ(endscreen::FindNextCharacter(engine::Resources::Load<PlayableCharactersContainer>("Heroes/Roster")), nullptr);
    Hub()->QuitLevel();
    // Without a next hero neither partition asks to be displayed, so the list stays empty.
    EXPECT_TRUE(Screen()->displayedPartitions.empty());
}

TEST_F(NextHeroTest, TheIntroPlaysOnceThenTheBarCountsToThePriceAndShowsReady) {
    Roster(true);
    Saved("Currencies/Medals")->Set(40);
    // The progress shown last time, from which the bar starts counting; it must be stored before
    // the screen opens. With 40 medals and a price of 30 the count runs from 10 to 30.
    engine::PlayerPrefs::SetInt(NextHeroPartition::kProgressKey, 10);
    OpenHero();
    Hub()->QuitLevel();
    ASSERT_EQ(Screen()->displayedPartitions.size(), 2u);
    // The mark is kept per hero and is written once the intro has played, which is what stops it
    // from playing again on the next screen.
    ASSERT_TRUE(rt.RunUntil([] { return engine::PlayerPrefs::GetInt("CHARACTER_INTRO_DISPLAYED_B") == 1; }, 120));
    EXPECT_TRUE(LevelManager::MainCamera()->GetGameObject()->ActiveSelf()) << "the camera is back";
    EXPECT_TRUE(engine::World::Current()->Find("Gamplay_Canvas")->ActiveSelf()) << "the canvases are back";
    // Waits until the text has moved off its starting 10, so the check below happens during the
    // count and shows that the saved progress is already at its end value.
    ASSERT_TRUE(rt.RunUntil([] { return Bar()->isPlaying && BarText() != "10<size=75%><color=white>/30</color></size>"; }, 120));
    EXPECT_EQ(engine::PlayerPrefs::GetInt(NextHeroPartition::kProgressKey), 30) << "capped at the price, saved as the count starts";
    // The bar ends by itself when its count is done, so the screen closes without a button press.
    ASSERT_TRUE(rt.RunUntil([] { return !Screen()->IsShowing(); }, 600));
    EXPECT_EQ(BarText(), "30<size=75%><color=white>/30</color></size>");

    // The next screen: the intro does not play again, the bar is already full.
    NorvoKit::ProgressManager::QuitCurrentLevel();
    // One frame is enough for the intro to be passed over, because B's mark is already set;
    // playing it would take its half-second timeline.
    rt.Frames(1);
    EXPECT_EQ(Screen()->currentlyPlayingPartition.Get(), Bar()) << "the intro completed at once";
}

TEST(NextHeroBar, CountsUpFourSecondsAPriceAndAtLeastOne) {
    // The arguments are start, end and price: 4 * (30 - 10) / 30 = 2.667 seconds.
    EXPECT_NEAR(NextHeroPartition::CountUpDuration(10, 30, 30), 2.667f, 0.001f);
    // One medal would take 4 * 1 / 30 = 0.133 seconds, which is raised to the minimum of 1.
    EXPECT_FLOAT_EQ(NextHeroPartition::CountUpDuration(29, 30, 30), 1);
    // The minimum must not apply when the start lies above the end, or the bar would spend a
    // second counting down from 40 to 30.
    EXPECT_LE(NextHeroPartition::CountUpDuration(40, 30, 30), 0) << "never backwards: shown at once";
    EXPECT_EQ(NextHeroPartition::ProgressText(7, 150), "7<size=75%><color=white>/150</color></size>");
}

}  // namespace

namespace {

TEST(OlderEndScreenTexts, TheEndlessBannerAndTheBestWaveReadAsDesigned) {
    // The flag alone decides whether the record text is appended; with false the same argument is
    // passed and left out.
    EXPECT_EQ(LevelEndScreen::EndlessBannerText("Wave", 12, true, "New best!"),
              "Wave 12<size=30%> <color=white>New best!</color></size>");
    EXPECT_EQ(LevelEndScreen::EndlessBannerText("Wave", 3, false, "New best!"), "Wave 3");
    EXPECT_EQ(LevelEndScreen::BestWaveText("Best", "Wave", 7), "<size=75%><color=yellow>Best</color></size> Wave 7");
}

}  // namespace
