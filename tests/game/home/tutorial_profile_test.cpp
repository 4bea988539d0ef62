// The home's tutorial triggers (priority, completed cycles, the daily reward screen's wait, a
// cycle started elsewhere, pieces not placed, the scrap gift) and the profile's number formats.

#include "engine/prefs/PlayerPrefs.h"
#include "meta/home/PlayerProfileScreen.h"
#include "meta/home/TutorialEventsHelper.h"
#include "tests/game/meta/MetaFixture.h"

namespace {

// A hero roster of two (the second for 100 medals), a weapon roster of one, two navigation cells
// and four cycles whose triggers are counted by name.
class TutorialTriggersTest : public MetaFixture {
protected:
    // The scalars come first because the assets below refer to them by path, as with "Test/Medals"
    // in hero B's price. Each one becomes a resource under "Test/", which the tests can load again
    // by that path and change between scenes.
    TutorialTriggersTest() {
        engine::PlayerPrefs::DeleteAll();  // the cycles' completed keys of the tests before
        medals = Number("Medals", 0);
        scrap = Number("Scrap", 0);
        // A player at level 1 meets the weapons cell's unlock level of 1 but not the pets cell's
        // 5, so in the built scene the pets cell stays locked until a test opens it.
        Number("PlayerLevel", 1);
        Number("Unlock", 1);
        Number("PetsUnlock", 5);
        Number("AUnlocked", 1);
        Number("BUnlocked", 0);
        Number("WeaponLevel", 1);
        Number("WeaponExp", 0);
        rt.WriteResource("Test/A.asset.json", R"({"type": "PlayableCharacter", "unlockedSF": "Test/AUnlocked"})");
        rt.WriteResource("Test/B.asset.json", R"({"type": "PlayableCharacter", "unlockedSF": "Test/BUnlocked",
            "heroMedalsPrice": {"type": "Test/Medals", "amount": 100}})");
        rt.WriteResource("Test/Roster.asset.json", R"({"type": "PlayableCharactersContainer", "characters": ["Test/A", "Test/B"]})");
        rt.WriteResource("Test/WeaponLink.asset.json", R"({"type": "ScriptableFloatsEquationLink",
            "experience": "Test/WeaponExp", "level": "Test/WeaponLevel"})");
        rt.WriteResource("Test/Weapon.asset.json", R"({"type": "SecondaryWeaponData", "pointsToLevelEquationLink": "Test/WeaponLink", "unlockedAtLevel": 2})");
        rt.WriteResource("Test/Weapons.asset.json", R"({"type": "SecondaryWeaponsContainer", "weapons": ["Test/Weapon"]})");
        // The container is initialized after the weapon, its link and the two scalars behind it
        // have been written, since it reaches them through those paths.
        engine::Resources::Load<SecondaryWeaponsContainer>("Test/Weapons")->Initialize();
    }
    // The scene; `daily` places a visible daily reward screen; `cells` the navigation cells.
    void Open(bool daily = false, bool petsCycle = true, bool weaponsCell = true) {
        // Builds the cycle objects as a JSON fragment, with a comma before each entry but the
        // first. Cycle "Heroes" gets the id "homeHeroes", and that prefix is what ties it to the
        // saved keys the tests write.
        std::string cycles;
        for (const char* c : {"Heroes", "Weapons", "Pets", "Arenas"}) {
            if (!petsCycle && std::string(c) == "Pets") continue;
            cycles += std::string(cycles.empty() ? "" : ", ") + R"({"name": ")" + c +
                      R"(", "components": [{"type": "QCasualGameKit.TutorialCycle", "cycleID": "home)" + c + R"("}]})";
        }
        // The cycles, cells and daily screen are siblings that the helper's fields name. An
        // omitted piece is written as an unquoted null, so the field is empty and does not name an
        // absent object. No arena selector is given here, so the arenas check has nothing to fire
        // on.
        root = Build(R"({"name": "Home", "children": [)" + cycles + R"(,
          {"name": "WeaponsCell", "components": [{"type": "NorvoKit.ChainCell", "playerLvlSF": "Test/PlayerLevel", "unlockLvl": "Test/Unlock", "lockCell": true}]},
          {"name": "PetsCell", "components": [{"type": "NorvoKit.ChainCell", "playerLvlSF": "Test/PlayerLevel", "unlockLvl": "Test/PetsUnlock", "lockCell": true}]},
          {"name": "Daily", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"}, {"type": "UI.UIElement", "startVisible": )" +
                     (daily ? "true" : "false") + R"(}, {"type": "UI.UIElementGroup", "elements": ["Daily"], "startVisible": )" +
                     (daily ? "true" : "false") + R"(}]},
          {"name": "Helper", "components": [{"type": "TutorialEventsHelper", "scrap": "Test/Scrap", "charactersContainer": "Test/Roster",
            "heroesCycle": "Heroes", "heroesLevelEndCycleId": "endHeroes", "weaponsCycle": "Weapons", "weaponsContainer": "Test/Weapons",
            "secWeaponsTab": )" + (weaponsCell ? "\"WeaponsCell\"" : "null") + R"(, "weaponsLevelEndCycleId": "endWeapons",
            "petsCycle": )" + (petsCycle ? "\"Pets\"" : "null") + R"(, "petsTab": "PetsCell", "petsLevelEndCycleId": "endPets",
            "arenasCycle": "Arenas", "dailyRewarderUIEG": "Daily"}]}]})");
        helper = At<TutorialEventsHelper>(root, "Helper");
        for (const char* name : {"heroes", "weapons", "pets", "arenas"}) {
            // Comparing against std::string compares the characters; two const char pointers would
            // compare addresses.
            engine::Event<>* e = name == std::string("heroes") ? &helper->heroesTutorialTrigger
                                 : name == std::string("weapons") ? &helper->weaponsTutorialTrigger
                                 : name == std::string("pets")    ? &helper->petsTutorialTrigger
                                                                  : &helper->arenasTutorialTrigger;
            // Listeners go on before the first frames run, because a trigger raised earlier would
            // be missed. Each lambda owns a copy of its name, so the order of entries in fired is
            // the order of the triggers.
            e->AddListener([this, n = std::string(name)] { fired.push_back(n); });
        }
        rt.Frames(2);
    }
    // Writes the completed flag under the cycle's id, for example "homeHeroes_completed". Call it
    // before Open so that the visit's checks find it.
    void Complete(const std::string& cycle) { engine::PlayerPrefs::SetInt("home" + cycle + "_completed", 1); }

    NorvoKit::ScriptableFloat* medals = nullptr;
    NorvoKit::ScriptableFloat* scrap = nullptr;
    engine::GameObject* root = nullptr;
    TutorialEventsHelper* helper = nullptr;
    std::vector<std::string> fired;
};

// Which tutorial one visit starts: the first whose cycle is not completed and whose condition holds.
TEST_F(TutorialTriggersTest, OneTutorialPerVisitInPriorityOrder) {
    // With 100 medals hero B's price is met, so heroes wins even though the weapon condition holds
    // too. With heroes completed, a weapon at level 1 fires weapons; at level 2 it does not, and
    // the locked pets cell leaves the list empty. With 50 medals the price is not met, and weapons
    // is already completed.
    struct Case {
        const char* name;
        float medals, weaponLevel;
        std::vector<std::string> completed;
        std::vector<std::string> fired;
    } cases[] = {
        {"hero affordable", 100, 1, {}, {"heroes"}},
        {"hero done, weapon at level 1", 100, 1, {"Heroes"}, {"weapons"}},
        {"hero done, weapon at level 2: the pets", 100, 2, {"Heroes"}, {}},
        {"hero not affordable, weapon done", 50, 1, {"Weapons"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the flags left by the previous case, including the level-end flag that a fired
        // trigger saves. It has to come before Complete, or it would wipe this case's own setup.
        engine::PlayerPrefs::DeleteAll();
        fired.clear();
        medals->Set(c.medals);
        engine::Resources::Load<NorvoKit::ScriptableFloat>("Test/WeaponLevel")->Set(c.weaponLevel);
        for (const std::string& done : c.completed) Complete(done);
        Open();
        EXPECT_EQ(fired, c.fired);
        EXPECT_EQ(helper->tutorialTriggered, !c.fired.empty());
        // The old scene goes, and a frame passes, before the next case builds objects with the
        // same names.
        engine::World::Current()->Destroy(root);
        rt.Frames(1);
    }
    // Preferences are wiped at the start of each case, so this reads only what the last case left
    // behind.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("endHeroes_completed", 0), 0) << "the last case started nothing";
}

TEST_F(TutorialTriggersTest, AFiredTutorialMarksItsLevelEndCycleDone) {
    medals->Set(100);
    Open();
    EXPECT_EQ(fired, std::vector<std::string>{"heroes"});
    EXPECT_EQ(engine::PlayerPrefs::GetInt("endHeroes_completed", 0), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("endWeapons_completed", 0), 0);
}

TEST_F(TutorialTriggersTest, ThePetsCheckRunsOnceTheirCellOpensAndSkipsWhileTheirCycleIsMissing) {
    Complete("Heroes");
    Complete("Weapons");
    Open(false, /*petsCycle=*/false);
    EXPECT_TRUE(fired.empty()) << "no pets cycle placed: the arenas check is next, and it has no selector";
    engine::World::Current()->Destroy(root);
    rt.Frames(1);
    Open(false, /*petsCycle=*/true, /*weaponsCell=*/false);
    EXPECT_TRUE(fired.empty()) << "the pets cell is still locked";
    // Opens the cell directly, with the player level still at 1. The visit's own check has already
    // passed without firing, so the priorities are then run again by hand.
    At<NorvoKit::ChainCell>(root, "PetsCell")->SetLockState(false);
    helper->CheckByPriority();
    EXPECT_EQ(fired, std::vector<std::string>{"pets"});
    EXPECT_EQ(engine::PlayerPrefs::GetInt("endPets_completed", 0), 1);
}

TEST_F(TutorialTriggersTest, TheChecksWaitForTheDailyRewardScreenToClose) {
    // The hero is affordable from the start, so only the visible daily screen can be holding the
    // trigger back.
    medals->Set(100);
    Open(/*daily=*/true);
    EXPECT_TRUE(fired.empty());
    rt.Frames(60);
    EXPECT_FALSE(helper->tutorialTriggered) << "still waiting";
    EXPECT_TRUE(fired.empty());
    At<engine::UIElementGroup>(root, "Daily")->Hide(false);
    rt.Frames(30);
    EXPECT_EQ(fired, std::vector<std::string>{"heroes"});
}

TEST_F(TutorialTriggersTest, ACycleStartedElsewhereBlocksEveryLaterCheck) {
    medals->Set(100);
    Open(/*daily=*/true);
    // The daily screen keeps the checks waiting, which leaves time for another cycle to start
    // first. The helper then reports a tutorial as triggered although none of its own events
    // fired.
    At<QCasualGameKit::TutorialCycle>(root, "Arenas")->Activate();  // started by something else
    rt.Frames(5);
    EXPECT_TRUE(helper->tutorialTriggered);
    At<engine::UIElementGroup>(root, "Daily")->Hide(true);
    rt.Frames(5);
    // Even a direct check, with the screen hidden and the hero affordable, must not start a second
    // tutorial.
    helper->CheckByPriority();
    EXPECT_TRUE(fired.empty());
}

// A tutorial left half done resumes at the next visit: no other starts beside it.
TEST_F(TutorialTriggersTest, ATutorialLeftHalfDoneIsThisVisitsTutorial) {
    medals->Set(100);
    // A saved step without a completed flag is what marks a cycle as half done. It is written
    // before Open, and it outranks heroes although 100 medals meet the price.
    engine::PlayerPrefs::SetInt("homeArenas_step", 0);
    Open();
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(helper->tutorialTriggered);
}

TEST_F(TutorialTriggersTest, TheScrapGiftAddsItShown) {
    Open();
    int heard = 0;
    // Counts only changes announced as not hidden, so a silent change would leave heard at 0 and a
    // doubled announcement would make it 2.
    scrap->OnChange.AddListener([&](bool hidden) { heard += hidden ? 0 : 1; });
    helper->AddScrap(25);
    EXPECT_EQ(scrap->GetValue(), 25);
    EXPECT_EQ(heard, 1) << "not hidden";
}

// Compact counts cut the digits off and do not round: 12345678 is 12.345678 million and shows as
// 12.34M, where rounding would give 12.35M. Minutes are the compact count with an M added, hence
// "12.34MM", and 90 stays 90M with no change to hours.
TEST(PlayerProfileFormats, LevelAsGeneralNumberCountsCompactPlayTimeInMinutes) {
    struct Case {
        float value;
        std::string level, count, minutes;
    } cases[] = {
        {12, "12", "12", "12M"},
        {12.5f, "12.5", "12.5", "12.5M"},
        {999, "999", "999", "999M"},
        {1500, "1500", "1.5K", "1.5K" "M"},
        {90, "90", "90", "90M"},
        {12345678, "12345678", "12.34M", "12.34MM"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlayerProfileScreen::LevelText(c.value), c.level) << c.value;
        EXPECT_EQ(PlayerProfileScreen::CountText(c.value), c.count) << c.value;
        EXPECT_EQ(PlayerProfileScreen::MinutesText(c.value), c.minutes) << c.value;
    }
}

class PlayerProfileTest : public MetaFixture {};

TEST_F(PlayerProfileTest, EveryFigureIsReadWhenTheScreenIsEnabled) {
    Number("Gems", 1500);
    Number("Minutes", 90);
    // Built inactive, so that SetActive below is the enabling that fills the texts.
    engine::GameObject* root = Build(R"({"name": "Profile", "active": false, "children": [
      {"name": "Gems", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
      {"name": "Time", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
      {"name": "Deaths", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]}],
      "components": [{"type": "PlayerProfileScreen", "gemsSF": "Test/Gems", "gemsText": "Gems", "playTimeSF": "Test/Minutes",
        "playTimeText": "Time", "deathsCountText": "Deaths"}]})");
    root->SetActive(true);
    EXPECT_EQ(At<engine::Text>(root, "Gems")->text, "1.5K");
    EXPECT_EQ(At<engine::Text>(root, "Time")->text, "90M");
    EXPECT_EQ(At<engine::Text>(root, "Deaths")->text, "0") << "no number set: 0";
    Number("Gems", 20);
    // The new number reaches the text through the next enabling, so the screen is switched off and
    // on again.
    root->SetActive(false);
    root->SetActive(true);
    EXPECT_EQ(At<engine::Text>(root, "Gems")->text, "20") << "read again at every showing";
}

}  // namespace
