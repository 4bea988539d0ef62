// The secondary-weapon screen on a small home: slots reused from the scene and made from the
// template in roster order, every showing back on the first weapon with its event, the guards
// and the ends of the arrows, the locked line and a language switch, the stand's models, and the
// upgrade sound following the weapon under view.

#include "engine/core/World.h"
#include "engine/loc/GameLocalization.h"
#include "engine/prefs/PlayerPrefs.h"
#include "meta/home/SecondaryWeaponsUpgradeScreen.h"
#include "tests/game/meta/MetaFixture.h"

namespace {

// Three weapons by unlock level: W0 (2, open), W1 (4, open), W2 (6, locked); two slots placed.
class WeaponScreenTest : public MetaFixture {
protected:
    // The assets are written in order of dependence: each weapon names its link, card and model by
    // path, the roster names the weapons, and the scene names the roster. The roster therefore has
    // to be loaded before the scene is built.
    WeaponScreenTest() {
        engine::PlayerPrefs::DeleteAll();
        engine::Localization* loc = engine::GameLocalization::Current();
        loc->LoadLocale("en", R"({"T": {"Lv": "Lv", "Unlocks": "Unlocks at level"}})");
        loc->LoadLocale("fr", R"({"T": {"Lv": "Niv.", "Unlocks": "Débloquée au niveau"}})");
        loc->SelectLocale("en");
        rt.WriteResource("Test/Model.template.json", R"({"root": {"name": "Model"}})");
        // References inside the template are written from its own root, unlike the placed slots
        // below, which use paths from the home. It sets no selectedFrame, so selecting the weapon
        // on this slot also runs with that reference unset.
        rt.WriteResource("Test/Slot.template.json", R"({"root": {"name": "Slot", "components": [{"type": "UI.RectTransform"},
          {"type": "SecondaryWeaponHomeScreenSlot", "lockedContent": "Lock", "unlockAtLevelText": "Line", "lvlLabel": {"table": "T", "key": "Lv"}}],
          "children": [{"name": "Lock"}, {"name": "Line", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]}]}})");
        const int levels[] = {4, 2, 6};  // listed out of order: the roster sorts by unlock level
        std::string list;
        // The number in a weapon's name is not its place in the roster. With these levels W1 (2)
        // comes to index 0, W0 (4) to index 1 and W2 (6) to index 2, and the tests use the roster
        // index throughout.
        for (int i = 0; i < 3; ++i) {
            const std::string n = "W" + std::to_string(i);
            Number(n + "Level", 1);
            Number(n + "Exp", 0);
            rt.WriteResource("Test/" + n + "Link.asset.json", R"({"type": "ScriptableFloatsEquationLink", "experience": "Test/)" + n +
                                                                   R"(Exp", "level": "Test/)" + n + R"(Level", "linkingEquation": {"startValue": 10}})");
            // The card decides whether a weapon is open, apart from the level shown in its text: 4
            // and 2 are below 6 and give true, while 6 gives false and leaves W2 locked.
            rt.WriteResource("Test/" + n + "Card.asset.json", R"({"type": "AwardUnlocker", "enabledByDefault": )" +
                                                                   std::string(levels[i] < 6 ? "true" : "false") + "}");
            rt.WriteResource("Test/" + n + ".asset.json", R"({"type": "SecondaryWeaponData", "unlockedAtLevel": )" + std::to_string(levels[i]) +
                                                              R"(, "levelCap": 5, "pointsToLevelEquationLink": "Test/)" + n + R"(Link",
                "unlockedAward": "Test/)" + n + R"(Card", "weaponSelectionGO": "Test/Model"})");
            list += std::string(i ? ", " : "") + "\"Test/" + n + "\"";
        }
        rt.WriteResource("Test/Roster.asset.json", R"({"type": "SecondaryWeaponsContainer", "weapons": [)" + list + "]}");
        roster = engine::Resources::Load<SecondaryWeaponsContainer>("Test/Roster");
        roster->Initialize();
        std::string slots;
        // Two placed slots for three weapons: one fewer than the roster needs, so that both the
        // reuse of a placed slot and the making of a new one are exercised.
        for (int i = 0; i < 2; ++i) {
            const std::string p = "Screen/Holder/Placed" + std::to_string(i);
            slots += std::string(i ? ", " : "") + R"({"name": "Placed)" + std::to_string(i) +
                     R"(", "components": [{"type": "UI.RectTransform"}, {"type": "SecondaryWeaponHomeScreenSlot", "lockedContent": ")" + p +
                     R"(/Lock", "selectedFrame": ")" + p + R"(/Frame", "unlockAtLevelText": ")" + p +
                     R"(/Line", "lvlLabel": {"table": "T", "key": "Lv"}}], "children": [{"name": "Lock"}, {"name": "Frame"},
                     {"name": "Line", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]}]})";
        }
        // Screen starts hidden, both as an element and as a group, so a test decides when the
        // first showing happens and can add its listeners before it. Unlocked and Locked are plain
        // objects whose active flags tell which set of stats is on.
        root = Build(R"({"name": "Home", "children": [
          {"name": "Stand", "components": [{"type": "HomeSecondaryWeaponsController", "secondaryWeaponsContainer": "Test/Roster", "spawnPoint": "Stand"}]},
          {"name": "Unlocked"}, {"name": "Locked"}, {"name": "LockedLine", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
          {"name": "Screen", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"}, {"type": "UI.UIElement", "startVisible": false},
            {"type": "UI.UIElementGroup", "elements": ["Screen"], "startVisible": false},
            {"type": "SecondaryWeaponsUpgradeScreen", "expTest": 10, "myUIEG": "Screen", "secondaryWeaponsContainer": "Test/Roster",
             "homeSecondaryWeaponsController": "Stand", "secondaryWeaponHomeScreenSlotTemplate": "Test/Slot",
             "secondaryWeaponHomeScreenSlotsHolder": "Screen/Holder", "unlockedGO": "Unlocked", "lockedGO": "Locked",
             "unlockAtLevelText": "LockedLine", "lvlLabel": {"table": "T", "key": "Unlocks"}}],
           "children": [{"name": "Holder", "components": [{"type": "UI.RectTransform"}], "children": [)" + slots + R"(]}]}]})");
        screen = At<SecondaryWeaponsUpgradeScreen>(root, "Screen");
        stand = At<HomeSecondaryWeaponsController>(root, "Stand");
        // The slots have to exist by the end of these frames, because the first test counts them
        // and reads their texts before it shows the screen.
        rt.Frames(2);
    }
    // The current localization is shared beyond this fixture and one test switches it to French,
    // so English is selected again even when that test stops early. The check covers a runtime
    // that no longer has a localization.
    ~WeaponScreenTest() override {
        if (engine::Localization* loc = engine::GameLocalization::Current()) loc->SelectLocale("en");
    }
    // Shows the group rather than calling the screen itself, so the return to the first weapon has
    // to come from the screen's own reaction to being shown. The frames let that reaction finish
    // before a test reads the result.
    void ShowScreen() {
        At<engine::UIElementGroup>(root, "Screen")->Show(true);
        rt.Frames(3);
    }
    // The index is the roster index and is not checked, so it must be below the number of slots.
    std::string LineOf(int slot) { return screen->secondaryWeaponsSlots[slot]->unlockAtLevelText->text; }
    // Reads the object's own active flag, not that of its parents, so it tells what the screen
    // switched on or off even while something above is inactive. The path starts below Home.
    bool On(const std::string& path) { return At<engine::Transform>(root, path)->GetGameObject()->ActiveSelf(); }

    SecondaryWeaponsContainer* roster = nullptr;
    engine::GameObject* root = nullptr;
    SecondaryWeaponsUpgradeScreen* screen = nullptr;
    HomeSecondaryWeaponsController* stand = nullptr;
};

TEST_F(WeaponScreenTest, SlotsFollowTheRosterOrderReusingThePlacedOnesAndShowingTheirStates) {
    ASSERT_EQ(screen->secondaryWeaponsSlots.size(), 3u);
    EXPECT_EQ(screen->secondaryWeaponsSlots[0]->GetGameObject()->Name(), "Placed0");
    EXPECT_EQ(screen->secondaryWeaponsSlots[1]->GetGameObject()->Name(), "Placed1");
    EXPECT_EQ(screen->secondaryWeaponsSlots[2]->GetGameObject()->Name(), "Slot") << "made from the template";
    // The line is the slot's localized label, a space and the unlock level: index 0 holds W1, so
    // "Lv" and 2 give "Lv 2".
    EXPECT_EQ(LineOf(0), "Lv 2");
    EXPECT_EQ(LineOf(1), "Lv 4");
    EXPECT_EQ(LineOf(2), "Lv 6");
    ShowScreen();
    EXPECT_FALSE(On("Screen/Holder/Placed0/Lock"));
    EXPECT_FALSE(On("Screen/Holder/Placed1/Lock"));
    EXPECT_TRUE(screen->secondaryWeaponsSlots[2]->lockedContent->ActiveSelf());
}

TEST_F(WeaponScreenTest, EveryShowingReturnsToTheFirstWeaponAndRaisesItsEvent) {
    int directed = 0;
    screen->OnWeaponDirected.AddListener([&] { ++directed; });
    ShowScreen();
    EXPECT_EQ(screen->selectedWeaponIndex, 0);
    EXPECT_EQ(directed, 1);
    EXPECT_TRUE(On("Screen/Holder/Placed0/Frame"));
    // Moves away from the first weapon so that the next showing has something to reset. The new
    // slot has no frame, so the visible proof of the move is the first slot's frame going off.
    screen->SelectWeapon(2, false);
    EXPECT_FALSE(On("Screen/Holder/Placed0/Frame"));
    At<engine::UIElementGroup>(root, "Screen")->Hide(true);
    ShowScreen();
    EXPECT_EQ(screen->selectedWeaponIndex, 0);
    // One for each showing: neither the selection of weapon 2 in between nor the hide has raised
    // the event.
    EXPECT_EQ(directed, 2);
}

TEST_F(WeaponScreenTest, TheArrowsStopAtTheEndsAndOnlyShowWhileATapAlsoRefreshesTheStats) {
    ShowScreen();
    screen->DisplayPreviousWeapon();
    EXPECT_EQ(screen->selectedWeaponIndex, 0) << "the first weapon: nothing";
    // Three steps from index 0 go to 1, then 2, and the third finds no further weapon and stays at
    // 2.
    screen->DisplayNextWeapon();
    screen->DisplayNextWeapon();
    screen->DisplayNextWeapon();
    EXPECT_EQ(screen->selectedWeaponIndex, 2) << "the last weapon: nothing more";
    EXPECT_TRUE(On("Unlocked")) << "the arrows leave the stats of the tapped weapon";
    // The arrows have already brought the index to 2, so this tap counts as a repeat and returns
    // before the stats are refreshed. The open weapon's stats stay on although weapon 2 is locked.
    screen->SelectWeapon(2, false);
    EXPECT_TRUE(On("Unlocked")) << "the same weapon again: the guard changes nothing";
    // Stepping to another weapon first makes the next selection a real change, which gets past the
    // guard and refreshes the stats.
    screen->SelectWeapon(1, false);
    screen->SelectWeapon(2, false);
    EXPECT_TRUE(On("Locked"));
    EXPECT_FALSE(On("Unlocked"));
    EXPECT_EQ(At<engine::Text>(root, "LockedLine")->text, "Unlocks at level 6");
    EXPECT_EQ(stand->selectedWeaponIndex, 1) << "the stand keeps the last unlocked weapon";
    // An index below the roster is ignored and the selection stays where it was.
    screen->SelectWeapon(-1, false);
    EXPECT_EQ(screen->selectedWeaponIndex, 2);

    // No call on the screen follows the switch, so the locked line and the slots have to rewrite
    // their texts in answer to the language change itself.
    engine::GameLocalization::Current()->SelectLocale("fr");
    EXPECT_EQ(At<engine::Text>(root, "LockedLine")->text, "Débloquée au niveau 6");
    EXPECT_EQ(LineOf(0), "Niv. 2");
    EXPECT_EQ(LineOf(2), "Niv. 6") << "the template's slot too";
}

TEST_F(WeaponScreenTest, TheStandMakesEachModelOnce) {
    ShowScreen();
    // All three weapons share one model template, so names can't tell the models apart and the
    // test compares object pointers instead.
    engine::GameObject* first = stand->displayedWeapon.Get();
    ASSERT_NE(first, nullptr);
    screen->SelectWeapon(2, false);
    engine::GameObject* third = stand->displayedWeapon.Get();
    // The earlier model is switched off but kept, which is what lets it be shown again later.
    EXPECT_FALSE(first->ActiveSelf());
    screen->SelectWeapon(0, false);
    screen->SelectWeapon(2, false);
    EXPECT_EQ(stand->displayedWeapon.Get(), third) << "shown again, not made again";
    EXPECT_TRUE(third->ActiveSelf());
    // Models are made on first view: weapons 0 and 2 were looked at and have one each, while
    // weapon 1 was not selected and has none.
    EXPECT_EQ(stand->loadedWeapons.size(), 2u);
}

TEST_F(WeaponScreenTest, TheUpgradeSoundFollowsTheWeaponUnderView) {
    ShowScreen();
    SecondaryWeaponData* first = roster->GetWeapon(0);
    first->AddEvolutionPoints(10);  // one level at 10 a level
    EXPECT_EQ(screen->upgradeSoundsPlayed, 1);
    screen->SelectWeapon(1, false);
    // These points are enough for another level, so the weapon does level up again; the count
    // stays at 1 because the screen now listens to weapon 1.
    first->AddEvolutionPoints(10);
    EXPECT_EQ(screen->upgradeSoundsPlayed, 1) << "no longer the weapon under view";
    // The scene sets expTest to 10, the same amount that bought one level above, so the count
    // rises by exactly one.
    screen->UpgradeSelectedWeapon();
    EXPECT_EQ(screen->upgradeSoundsPlayed, 2) << "the developer upgrade of the weapon under view";
}

}  // namespace
