// The next secondary weapon on the end screens: the bar's set-up from saved progress (the first
// screen of an install, a bar half way, the zero span, floored against nearest percentages, the
// start key written before clamping), the cards enabled by the player's level (all of them, or one
// on the older screen), and the partition presenting each new weapon in turn, with its skips.

#include <gtest/gtest.h>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "rewards/endscreen/LevelEndScreenNew.h"
#include "rewards/endscreen/NextWeaponPartition.h"
#include "tests/game/secondary/SecondaryFixture.h"

namespace {

// Builds small weapon rosters and a flat experience curve as test resources, then checks the
// next-weapon bar, the card enabling and the partition that shows both. Each test writes a roster,
// sets the player's level and experience, and either calls the endscreen functions directly or
// opens a small level and quits it to start the showing. Saved values, preferences and loaded
// resources are shared state, so the table-driven tests clear them before each case. The roster
// has to be written before a level is opened, because the partition in the scene refers to it by
// name.
class NextWeaponTest : public secondarytest::SecondaryTest {
protected:
    NextWeaponTest() {
        Num("PlayerLevel", 1);
        Num("PlayerExp");
        // 50 experience a level: level L is 50 x (L - 1) from level 1.
        rt.WriteResource("W/PlayerLink.asset.json", R"({"type": "ScriptableFloatsEquationLink", "level": "W/PlayerLevel",
          "experience": "W/PlayerExp", "linkingEquation": {"startValue": 50, "coefficient": 0}})");
    }
    // A roster of weapons "A", "B", ... unlocking at the given levels.
    SecondaryWeaponsContainer* Roster(const std::vector<int>& unlockLevels) {
        // The weapon references are gathered as the inside of a JSON array, with a comma before
        // each one but the first: levels {3, 6} give "Weapons2/A", "Weapons2/B". Names run on from
        // 'A' by index, so a test can tell a weapon's letter from its position in the list.
        std::string list;
        for (size_t i = 0; i < unlockLevels.size(); ++i) {
            const std::string name(1, static_cast<char>('A' + i));
            WriteWeaponData(name, unlockLevels[i], 1, 1, 1, 1);
            list += std::string(list.empty() ? "" : ", ") + "\"Weapons2/" + name + "\"";
        }
        rt.WriteResource("Roster.asset.json", R"({"type": "SecondaryWeaponsContainer", "weapons": [)" + list + "]}");
        return engine::Resources::Load<SecondaryWeaponsContainer>("Roster");
    }
    // Looked up on each call instead of being kept, so a test that has unloaded the resources does
    // not go on using an old pointer.
    static ScriptableFloatsEquationLink* Link() { return engine::Resources::Load<ScriptableFloatsEquationLink>("W/PlayerLink"); }
    // The experience is what was gained within the level, not a total: Player(10, 47) stands for
    // 450 + 47 = 497 on the fixture's curve.
    static void Player(int level, float exp = 0) {
        Saved("PlayerLevel")->Set(static_cast<float>(level));
        Saved("PlayerExp")->Set(exp);
    }
    static bool Enabled(const std::string& weapon) { return Data(weapon)->GetUnlockerAward()->IsUnlockedOrEnabled(); }
    static void Enable(const std::string& weapon) { Data(weapon)->GetUnlockerAward()->SetEnabled(true); }
};

TEST_F(NextWeaponTest, TheBarStartsFromSavedProgressAndShowsFullOnAZeroSpan) {
    // One row holds the state before the bar is set up and the values expected after it. The
    // fractions measure the span between the two unlock totals, so with 200 and 300 a saved start
    // of 220 gives (220 - 200) / 100 = 0.2.
    struct Case {
        const char* what;
        std::vector<int> unlocks;  // A enabled beforehand, B next
        int level;
        float exp;
        int savedStart;  // -1: no key yet
        float startFraction, targetFraction;
        int startPercent, endPercent, savedAfter;
    };
    const Case cases[] = {
        // Last unlocked weapon at 200, next at 300, the player at 250.
        {"half way, first screen", {5, 7}, 6, 0, -1, 0, 0.5f, 0, 50, 250},
        {"half way from a saved start", {5, 7}, 6, 0, 220, 0.2f, 0.5f, 20, 50, 250},
        {"a start below the last weapon", {5, 7}, 6, 0, 100, 0, 0.5f, 0, 50, 250},
        // The key keeps the whole total though the bar stops at the next weapon.
        {"beyond the next weapon", {5, 7}, 9, 10, 250, 0.5f, 1, 50, 100, 410},
        {"a zero span", {5, 5}, 6, 0, -1, 1, 1, 100, 100, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case begins without saved keys or loaded assets; otherwise the start key written
        // by the case before would remove the "no key yet" condition, and A could still be
        // enabled.
        engine::PlayerPrefs::DeleteAll();
        engine::Resources::UnloadAll();
        SecondaryWeaponsContainer* roster = Roster(c.unlocks);
        // With A enabled the search passes over it to B and reports A's unlock total as the lower
        // end of the bar: level 5 is 50 x 4 = 200.
        Enable("A");
        Player(c.level, c.exp);
        // A row with -1 leaves the key absent, which is different from storing a number: that is
        // how the first screen of an install is reproduced.
        if (c.savedStart >= 0) engine::PlayerPrefs::SetInt(endscreen::kWeaponStartExpKey, c.savedStart);
        int lastXP = -1;
        SecondaryWeaponData* next = endscreen::FindNextWeapon(roster, Link(), lastXP);
        ASSERT_EQ(next, Data("B"));
        EXPECT_EQ(lastXP, 200);
        const endscreen::WeaponBar bar = endscreen::SetUpWeaponBar(Link(), next, lastXP, false);
        EXPECT_FLOAT_EQ(bar.startFraction, c.startFraction);
        EXPECT_FLOAT_EQ(bar.targetFraction, c.targetFraction);
        EXPECT_EQ(bar.startPercent, c.startPercent);
        EXPECT_EQ(bar.endPercent, c.endPercent);
        // The default of -1 matches no expected value, so a key that was never written fails here.
        EXPECT_EQ(engine::PlayerPrefs::GetInt(endscreen::kWeaponStartExpKey, -1), c.savedAfter);
    }
}

TEST_F(NextWeaponTest, ThePartitionedScreenFloorsItsPercentagesAndTheOlderOneRoundsThem) {
    SecondaryWeaponsContainer* roster = Roster({21});  // 1000 experience
    Player(10, 47);                                     // 497: 0.497 of the bar
    int lastXP = 0;
    SecondaryWeaponData* next = endscreen::FindNextWeapon(roster, Link(), lastXP);
    // The last argument picks the rounding: false floors 49.7 to 49, true takes the nearest, 50.
    // The first call also saves 497 as the next start, which is why only the end percentages are
    // compared across the two calls.
    EXPECT_EQ(endscreen::SetUpWeaponBar(Link(), next, lastXP, false).endPercent, 49);
    EXPECT_EQ(endscreen::SetUpWeaponBar(Link(), next, lastXP, true).endPercent, 50);
    EXPECT_EQ(endscreen::WeaponPercentText(49), "49<size=75%>%</size>");
}

TEST_F(NextWeaponTest, TheReachedCardsAreEnabledInOrderAtMostTheLimit) {
    struct Case {
        // A limit of -1 enables every reached weapon, 1 stops after the first in roster order, and
        // 0 enables none. At level 7 the weapons at 3 and 6 are reached.
        int limit;
        bool a, b;
    } const cases[] = {{-1, true, true}, {1, true, false}, {0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        engine::PlayerPrefs::DeleteAll();
        engine::Resources::UnloadAll();
        SecondaryWeaponsContainer* roster = Roster({3, 6, 9});
        Player(7);
        const auto enabled = endscreen::EnableReachedWeapons(roster, Link(), c.limit);
        EXPECT_EQ(Enabled("A"), c.a);
        EXPECT_EQ(Enabled("B"), c.b);
        EXPECT_FALSE(Enabled("C")) << "level 9 is not reached";
        EXPECT_EQ(enabled.size(), static_cast<size_t>(c.a) + static_cast<size_t>(c.b));
    }
}

// Adds a scene with a single partition on the end screen, and helpers to find its parts, let
// frames pass and confirm a new weapon.
class NextWeaponPartitionTest : public NextWeaponTest {
protected:
    void Open() {
        // The extra components are spliced into the array after the RectTransform, so the text
        // passed in must begin with a comma.
        auto rect = [](const char* name, const std::string& extra = "") {
            return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "UI.RectTransform"})" + extra + "]}";
        };
        const std::string element = R"(, {"type": "UI.CanvasGroup"}, {"type": "UI.UIElement", "startVisible": false})";
        // The partition's references are paths through this same tree, so renaming or moving a
        // child means changing its path here and in the helpers that look it up.
        OpenLevelWith(R"({"name": "Screen", "components": [{"type": "LevelEndScreenNew", "partitions": ["Screen/Weapon"]}],
          "children": [{"name": "Weapon", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"},
            {"type": "UI.UIElement", "startVisible": false},
            {"type": "NextWeaponPartition", "myUIE": "Screen/Weapon", "secondaryWeaponsContainer": "Roster",
             "playerLvlLink": "W/PlayerLink", "nextUpgradeProgress": "Screen/Weapon/Percent",
             "nextWeaponProgressUIE": "Screen/Weapon/Bar", "nextWeaponUnlockedUIE": "Screen/Weapon/Unlocked",
             "newUpgradeScreen": "Screen/Weapon/New", "newUpgradeScreenUpgradeName": "Screen/Weapon/New/Name",
             "newUpgradeScreenOkBTN": "Screen/Weapon/New/Ok"}],
           "children": [)" + rect("Percent", R"(, {"type": "UI.Text"})") + "," + rect("Bar", element) + "," +
                     rect("Unlocked", element) + R"(,
             {"name": "New", "components": [{"type": "UI.RectTransform"}, {"type": "UI.UIElementGroup"}],
              "children": [)" + rect("Name", R"(, {"type": "UI.Text"})") + "," +
                     rect("Ok", R"(, {"type": "NorvoKit.UI.QButton"})") + "]}]}]}");
    }
    static NextWeaponPartition* Partition() { return engine::World::Current()->FindObjectOfType<NextWeaponPartition>(true); }
    static LevelEndScreenNew* Screen() { return engine::World::Current()->FindObjectOfType<LevelEndScreenNew>(); }
    static std::string Text(const char* path) {
        return engine::World::Current()->Find(std::string("Screen/Weapon/") + path)->GetComponent<engine::Text>()->text;
    }
    // Counts 60 frames to the second and rounds to the nearest frame, so 0.5 becomes 30.
    void Seconds(double s) { rt.Frames(static_cast<int>(s * 60 + 0.5)); }
    void PressOk() { engine::World::Current()->Find("Screen/Weapon/New/Ok")->GetComponent<NorvoKit::UI::QButton>()->m_OnClick.Invoke(); }
};

TEST_F(NextWeaponPartitionTest, TwoWeaponsReachedInOneRunArePresentedOneAfterTheOther) {
    Roster({3, 6, 9});
    Player(7);
    Open();
    Hub()->QuitLevel();
    ASSERT_EQ(Screen()->displayedPartitions.size(), 1u);
    // The player has 300 experience and A needs 100, so the bar is measured against A and runs to
    // 100 percent, although B is enabled in the same showing.
    EXPECT_EQ(Partition()->nextWeapon.Get(), Data("A")) << "the next weapon is taken before this showing's unlocks";
    EXPECT_TRUE(Enabled("A"));
    EXPECT_TRUE(Enabled("B"));
    EXPECT_FALSE(Enabled("C"));
    Seconds(4);
    EXPECT_TRUE(Partition()->freezeSkips) << "the first new weapon waits for its OK";
    EXPECT_EQ(Text("Percent"), "100<size=75%>%</size>");
    Partition()->Skip();
    Seconds(3);
    EXPECT_TRUE(Partition()->IsPlaying()) << "a tap does not skip the presentation";
    PressOk();
    Seconds(6);
    EXPECT_TRUE(Partition()->freezeSkips) << "the second new weapon waits for its OK";
    EXPECT_TRUE(Partition()->IsPlaying());
    PressOk();
    Seconds(3);
    EXPECT_FALSE(Partition()->IsPlaying());
    EXPECT_EQ(Partition()->newUpgradeOkClicks, 2);
}

TEST_F(NextWeaponPartitionTest, ASkipEndsTheRunningBarButNeverCompletesThePartition) {
    Roster({3, 9});
    Enable("A");
    Player(5);  // 200: a third of the way from weapon A (100) to weapon B (400)
    Open();
    Hub()->QuitLevel();
    ASSERT_EQ(Screen()->displayedPartitions.size(), 1u);
    // Half a second leaves the bar still running, which the next assertion confirms; a skip after
    // its end would prove nothing.
    Seconds(0.5);
    ASSERT_TRUE(Partition()->IsPlaying());
    Partition()->Skip();
    rt.Frames(2);
    // The skip jumps to the bar's final figure, not to full: (200 - 100) / (400 - 100) floors to
    // 33 percent.
    EXPECT_EQ(Text("Percent"), std::to_string(Partition()->bar.endPercent) + "<size=75%>%</size>");
    Seconds(1);
    EXPECT_FALSE(Partition()->IsPlaying()) << "the partition completes once its bar has ended";
}

// The only weapon is enabled by hand while the player stays at level 1, so no next weapon is left
// to measure towards and the screen's one partition is left out.
TEST_F(NextWeaponPartitionTest, WithEveryCardEnabledThePartitionDoesNotShow) {
    Roster({3});
    Enable("A");
    Open();
    Hub()->QuitLevel();
    EXPECT_TRUE(Screen()->displayedPartitions.empty());
}

}  // namespace
