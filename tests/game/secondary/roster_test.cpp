// The secondary-weapon roster: sorting by unlock level and out-of-range indexes, the counters after
// Initialize with none, some and all weapons unlocked, the home scene's load enabling the cards by
// the player's level once, and explicit stat numbers winning over the levelled properties.

#include <gtest/gtest.h>

#include "engine/prefs/PlayerPrefs.h"
#include "tests/game/secondary/SecondaryFixture.h"

namespace {

// Exercises a weapon roster built from JSON assets written at run time, reading results back
// through saved counters and event triggers. The constructor writes the triggers and numbers
// first, because the roster asset refers to them by path. A test then writes its weapon data,
// marks cards as enabled where it needs them, builds the roster and either calls Initialize itself
// or loads a scene whose manager drives it. Saved numbers and preferences are shared state, so
// values a test depends on are set before the step that reads them.
class RosterTest : public secondarytest::SecondaryTest {
protected:
    RosterTest() {
        rt.WriteResource("Triggers/Unlock.asset.json", R"({"type": "NorvoKit.Quests.EventTrigger"})");
        rt.WriteResource("Triggers/LevelUp.asset.json", R"({"type": "NorvoKit.Quests.EventTrigger"})");
        for (const char* c : {"Unlocked", "Locked", "Max", "AllMax", "LevelUps", "Scrap"}) Num(std::string("R") + c);
        Num("PlayerLevel", 1);
    }
    // The roster over the named weapons, in this authored order.
    SecondaryWeaponsContainer* Roster(const std::vector<std::string>& names) {
        std::string list;
        // The first name opens without a comma and later ones bring their own, so {"E", "A"}
        // becomes "Weapons2/E", "Weapons2/A", and an empty list still gives a valid empty array.
        for (const auto& n : names) list += (list.empty() ? "\"Weapons2/" : ", \"Weapons2/") + n + "\"";
        rt.WriteResource("Roster.asset.json", R"({"type": "SecondaryWeaponsContainer", "weapons": [)" + list +
                                                  R"(], "unlockWeaponET": "Triggers/Unlock", "levelUpWeaponET": "Triggers/LevelUp",
            "unlockedWeaponsSF": "W/RUnlocked", "lockedWeaponsSF": "W/RLocked", "maxWeaponsSF": "W/RMax",
            "allUnlockedWeaponsReachedMaxLvlSF": "W/RAllMax", "remainingLevelUpsForUnlockedWeaponsSF": "W/RLevelUps",
            "remainingScrapSF": "W/RScrap"})");
        return engine::Resources::Load<SecondaryWeaponsContainer>("Roster");
    }
    static float R(const char* counter) { return Saved(std::string("R") + counter)->GetValue(); }
    // Writes the card's saved flag directly instead of enabling the award, so it must run before
    // Initialize for the counters to see it.
    static void Enable(const std::string& weapon) { engine::PlayerPrefs::SetInt(weapon + "Card" + Award::kEnabledKeySuffix, 1); }
    static std::vector<std::string> Names(const SecondaryWeaponsContainer* roster) {
        std::vector<std::string> out;
        // A reference that no longer resolves shows up as "none", so a mismatch fails the
        // comparison instead of crashing on a null.
        for (const auto& w : roster->GetAllWeapons()) out.push_back(w.Get() ? w.Get()->Name() : "none");
        return out;
    }
};

TEST_F(RosterTest, ServesTheWeaponsByUnlockLevelKeepingTheAuthoredOrderOfTies) {
    // The second argument is the unlock level. C and D share level 3, so their order can come only
    // from the authored list.
    WriteWeaponData("E", 5, 1, 1, 1, 1);
    WriteWeaponData("A", 1, 1, 1, 1, 1);
    WriteWeaponData("C", 3, 1, 1, 1, 1);
    WriteWeaponData("D", 3, 1, 1, 1, 1);
    SecondaryWeaponsContainer* roster = Roster({"E", "A", "C", "D"});
    roster->Initialize();
    EXPECT_EQ(Names(roster), (std::vector<std::string>{"A", "C", "D", "E"}));
    EXPECT_EQ(roster->GetWeaponCount(), 4);
    EXPECT_EQ(roster->GetWeapon(0), Data("A"));
    EXPECT_EQ(roster->GetWeapon(3), Data("E"));
    EXPECT_EQ(roster->GetWeapon(-1), nullptr);
    EXPECT_EQ(roster->GetWeapon(4), nullptr);
    EXPECT_EQ(roster->GetWeaponIndex(Data("D")), 2);
    EXPECT_EQ(roster->GetWeaponIndex(nullptr), -1);
    // Once per process: a second call sorts nothing again.
    roster->weapons.clear();
    roster->Initialize();
    EXPECT_EQ(roster->GetWeaponCount(), 4);
}

TEST_F(RosterTest, CountersAfterInitializeWithNoneSomeAndAllUnlocked) {
    struct Case {
        std::vector<std::string> enabled;
        float unlockedBefore;  // the saved counter as a previous launch left it
        // allMax is 1 with nothing unlocked, since no unlocked weapon is below its cap. The last
        // row starts with the unlocked counter already at its final 3, so the locked counter must
        // be written even when the unlocked one does not change.
        float unlocked, locked, allMax, levelUps;
    } cases[] = {
        {{}, 0, 0, 3, 1, 0},
        {{"A", "C"}, 0, 2, 1, 0, 8},          // caps 5 at level 1: 4 level-ups each
        {{"A", "B", "C"}, 3, 3, 0, 0, 12},    // every weapon unlocked: the locked counter is 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enabled.size());
        // Clears the flags enabled by the previous case. It has to come before Enable and the
        // saved counters, or it would wipe this case's own setup.
        engine::PlayerPrefs::DeleteAll();
        for (const char* w : {"A", "B", "C"}) WriteWeaponData(w, 2, 1, 1, 1, 1);
        for (const auto& w : c.enabled) Enable(w);
        Saved("RUnlocked")->Set(c.unlockedBefore);
        // A stale value that matches no expected result, so the check on the locked counter passes
        // only if Initialize overwrites it.
        Saved("RLocked")->Set(7);
        SecondaryWeaponsContainer* roster = Roster({"A", "B", "C"});
        // Initialize does its work once, so the flag is cleared to have the counters computed
        // again for this case.
        roster->isInitialized = false;
        roster->Initialize();
        EXPECT_EQ(R("Unlocked"), c.unlocked);
        EXPECT_EQ(R("Locked"), c.locked);
        EXPECT_EQ(R("Max"), 3);
        EXPECT_EQ(R("AllMax"), c.allMax);
        EXPECT_EQ(R("LevelUps"), c.levelUps);
        // Experience to every cap, locked or not: levels 2..5 need 10 each with the fixture's link.
        EXPECT_EQ(R("Scrap"), 3 * 40);
    }
}

TEST_F(RosterTest, TheHomeScenesLoadEnablesTheReachedCardsOnceInUnlockOrder) {
    WriteWeaponData("High", 6, 1, 1, 1, 1);
    WriteWeaponData("Mid", 4, 1, 1, 1, 1);
    WriteWeaponData("Low", 2, 1, 1, 1, 1);
    Roster({"High", "Mid", "Low"});
    rt.WriteData("scenes/Splash.scene.json", R"({"objects": [{"name": "Splash"}]})");
    rt.WriteData("scenes/Home.scene.json", R"({"objects": [{"name": "Managers", "components": [
        {"type": "SecondaryWeaponsManager", "secondaryWeaponsContainer": "Roster", "playerLevelSF": "W/PlayerLevel"}]}]})");
    rt.WriteData("scenes/Level1.scene.json", R"({"objects": [{"name": "Level"}]})");
    // The position in this list is the index given to LoadScene: 1 is the home scene with the
    // manager, 2 the level scene without one.
    engine::SceneManager::SetBuildList(rt.DataDir().string(),
                                       {"scenes/Splash.scene.json", "scenes/Home.scene.json", "scenes/Level1.scene.json"});
    std::vector<std::string> enabledOrder;
    for (const char* w : {"High", "Mid", "Low"})
        engine::Resources::Load<AwardUnlocker>(std::string("Weapons2/") + w + "Card")
            ->OnEnabled.AddListener([&enabledOrder](Award* a) { enabledOrder.push_back(a->Name()); });
    int unlockEvents = 0;
    engine::Resources::Load<NorvoKit::Quests::EventTrigger>("Triggers/Unlock")->OnTriggered.AddListener([&] { ++unlockEvents; });

    // Level 4 reaches Low (2) and Mid (4, the bound is inclusive) but not High (6). The cards are
    // enabled in the order Low, Mid although the roster was authored the other way round.
    Saved("PlayerLevel")->Set(4.9f);  // truncated: level 4
    engine::SceneManager::LoadScene(1);
    rt.Frames(2);
    EXPECT_EQ(enabledOrder, (std::vector<std::string>{"LowCard", "MidCard"}));
    EXPECT_EQ(unlockEvents, 2);
    EXPECT_TRUE(Data("Mid")->IsUnlocked());
    EXPECT_FALSE(Data("High")->IsUnlocked());
    EXPECT_EQ(R("Unlocked"), 2);
    EXPECT_EQ(R("Locked"), 1);

    // A level scene enables nothing; the home again changes nothing at the same level.
    Saved("PlayerLevel")->Set(9);
    engine::SceneManager::LoadScene(2);
    rt.Frames(2);
    EXPECT_EQ(enabledOrder.size(), 2u);
    Saved("PlayerLevel")->Set(4);
    engine::SceneManager::LoadScene(1);
    rt.Frames(2);
    EXPECT_EQ(enabledOrder.size(), 2u);
    EXPECT_EQ(unlockEvents, 2);
}

TEST_F(RosterTest, ALevelUpRecountsAndRaisesTheQuestEvent) {
    // The last argument caps the weapon at level 2, leaving exactly one level-up from level 1.
    WriteWeaponData("A", 2, 1, 1, 1, 1, "", 2);
    Enable("A");
    SecondaryWeaponsContainer* roster = Roster({"A"});
    roster->Initialize();
    roster->Enable();
    // Doubled listeners would raise the quest event twice for the single level-up below, and
    // levelUps would be 2.
    roster->Enable();  // still one set of listeners
    int levelUps = 0;
    engine::Resources::Load<NorvoKit::Quests::EventTrigger>("Triggers/LevelUp")->OnTriggered.AddListener([&] { ++levelUps; });
    EXPECT_EQ(R("LevelUps"), 1);
    EXPECT_EQ(R("AllMax"), 0);
    Data("A")->AddEvolutionPoints(10);  // level 1 to 2, the cap
    EXPECT_EQ(levelUps, 1);
    EXPECT_EQ(R("LevelUps"), 0);
    EXPECT_EQ(R("AllMax"), 1);
    roster->Disable();
    EXPECT_FALSE(roster->IsListening());
}

TEST_F(RosterTest, ExplicitStatNumbersWinOverTheLevelledProperties) {
    Num("ExplicitCooldown", 0.75f);
    WriteWeaponData("A", 2, 4, 6, 3, 2, R"(, "baseCooldownSF": "W/ExplicitCooldown")");
    SecondaryWeaponData* a = Data("A");
    // Compares pointers: the getter hands out the saved number object itself, so later changes to
    // that number are seen through it. The levelled cooldown of 3 is ignored.
    EXPECT_EQ(a->GetCoolDown(), Saved("ExplicitCooldown"));
    EXPECT_FLOAT_EQ(a->GetCoolDown()->GetValue(), 0.75f);
    EXPECT_EQ(a->GetDamage(), Saved("ADamage"));
    EXPECT_FLOAT_EQ(a->GetDamage()->GetValue(), 4);
    EXPECT_FLOAT_EQ(a->GetDuration()->GetValue(), 6);
    EXPECT_FLOAT_EQ(a->GetSize()->GetValue(), 2);
    // Levelling moves the property, never the explicit number.
    a->AddEvolutionPoints(10);
    EXPECT_FLOAT_EQ(a->GetDamage()->GetValue(), 5);
    EXPECT_FLOAT_EQ(a->GetCoolDown()->GetValue(), 0.75f);
    // A weapon without the property or an explicit number has none.
    rt.WriteResource("Weapons2/Bare.asset.json", R"({"type": "SecondaryWeaponData"})");
    EXPECT_EQ(Data("Bare")->GetSize(), nullptr);
    EXPECT_FALSE(Data("Bare")->IsUnlocked());
}

}  // namespace
