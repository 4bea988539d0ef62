/*
 * Turns short hero descriptions into linked JSON assets and loads them back as game objects. The
 * constructor writes what the heroes share, WriteHero adds one hero's own assets, and WriteRoster
 * calls it for its list before writing the roster that names them in order. The assets refer to
 * one another by path, so the strings built in one method must match those in the others: a hero
 * named Knight gets Heroes/KnightLevel, Heroes/KnightLink and so on. Hero, Number and Counter read
 * the results through the same paths.
 */
#pragma once
// Heroes written as small inline assets: each hero has its own level, experience, unlocked and
// property saved numbers, an experience link needing 10 points a level, and the three hero
// properties from equations. A roster over them and a generic player object complete the fixture.

#include <string>
#include <vector>

#include "combat/hero/PlayableCharactersContainer.h"
#include "engine/data/Resources.h"
#include "tests/kit/core/KitFixture.h"

// Heroes are written as designated initializers naming only what a case changes; g++ 12 warns
// about the members left to their defaults even though they have default initializers.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace gametest {

// Designated initializers must follow the order of declaration, so moving a member here can stop
// the tests from compiling.
struct HeroSpec {
    std::string name;
    int levelCap = 30;
    float level = 1;
    bool unlocked = true;
    float medals = 0;
    // Property equations: start + coefficient * (level - 1).
    float damage = 10, damageStep = 2;
    // With health 150 and healthStep 10, a hero at level 3 has 150 + 10 * 2 = 170.
    float health = 100, healthStep = 5;
    float speed = 6, speedStep = 0;
    // When this is empty, WriteHero leaves the playableRig key out of the asset altogether.
    std::string rig;  // rig template path, may be empty
};

class HeroTest : public kittest::KitTest {
protected:
    // These assets are written on construction, so they are in place before a derived fixture's
    // constructor or a test body adds its own. The display name repeats the file name, including
    // the space in "Movement Speed".
    HeroTest() {
        for (const char* p : {"Damage", "Health", "Movement Speed"})
            rt.WriteResource(std::string("Props/") + p + ".asset.json",
                             std::string(R"({"type": "UpgradableItemPropertyData", "displayName": ")") + p + "\"}");
        rt.WriteResource("Triggers/Unlocked.asset.json", R"({"type": "NorvoKit.Quests.EventTrigger"})");
        rt.WriteResource("Triggers/LevelUp.asset.json", R"({"type": "NorvoKit.Quests.EventTrigger"})");
    }

    // std::to_string writes a float with six decimals, so 4.5 becomes 4.500000, which JSON
    // accepts. Anything finer than a millionth is lost.
    static std::string Num(float v) {
        std::string s = std::to_string(v);
        return s;
    }
    // The path comes without its file ending, in the form in which other assets refer to it. The
    // value is stored as the asset's default.
    void SavedNumber(const std::string& path, float value) {
        rt.WriteResource(path + ".asset.json", R"({"type": "NorvoKit.ScriptableFloat", "defaultValue": )" + Num(value) + "}");
    }
    // The suffix sf is separate from the name because the two can differ: the "Movement Speed"
    // property of Knight keeps its number in Heroes/KnightSpeed.
    static std::string Property(const std::string& hero, const std::string& name, const std::string& sf, float start, float step) {
        return R"({"PropertyData": "Props/)" + name + R"(", "PropertySF": "Heroes/)" + hero + sf +
               R"(", "propertyEquation": {"startValue": )" + Num(start) +
               R"(, "direction": "Increasing", "coefficient": )" + Num(step) + "}}";
    }
    // Writes a hero's assets under Heroes/ and returns its path; `properties` replaces the three
    // usual properties when given.
    std::string WriteHero(const HeroSpec& h, const std::string& properties = "") {
        // This prefix joins the hero's assets together. A suffix changed on one line below must be
        // changed wherever another asset names it.
        const std::string base = "Heroes/" + h.name;
        SavedNumber(base + "Level", h.level);
        SavedNumber(base + "Exp", 0);
        // The flag is saved as a number, 1 for unlocked and 0 for locked.
        SavedNumber(base + "Unlocked", h.unlocked ? 1.0f : 0.0f);
        SavedNumber(base + "Damage", 0);
        SavedNumber(base + "Health", 0);
        SavedNumber(base + "Speed", 0);
        rt.WriteResource(base + "Link.asset.json", R"({"type": "ScriptableFloatsEquationLink", "level": ")" + base +
                                                       R"(Level", "experience": ")" + base +
                                                       R"(Exp", "linkingEquation": {"startValue": 10}})");
        // The text goes between the brackets of a JSON array unchanged, so a caller's own
        // properties must be complete objects separated by commas.
        const std::string props = !properties.empty() ? properties
                                                      : Property(h.name, "Damage", "Damage", h.damage, h.damageStep) + ", " +
                                                            Property(h.name, "Health", "Health", h.health, h.healthStep) + ", " +
                                                            Property(h.name, "Movement Speed", "Speed", h.speed, h.speedStep);
        rt.WriteResource(base + ".asset.json",
                         R"({"type": "PlayableCharacter", "levelCap": )" + std::to_string(h.levelCap) +
                             R"(, "pointsToLevelEquationLink": ")" + base + R"(Link", "unlockedSF": ")" + base +
                             R"(Unlocked", "heroMedalsPrice": {"amount": )" + Num(h.medals) +
                             R"(}, "runtimeAnimatorController": "Anim/)" + h.name + R"(", "avatar": ")" + h.name +
                             R"(Avatar", "weaponTemplates": ["Weapons/)" + h.name + R"(Gun"])" +
                             (h.rig.empty() ? "" : R"(, "playableRig": ")" + h.rig + "\"") + R"(, "upgradableProperties": [)" +
                             props + "]}");
        // The hero asset names this weapon by path, and naming it after the hero gives each hero a
        // different template. A test can thus tell whose weapon was fitted.
        rt.WriteResource("Weapons/" + h.name + "Gun.template.json", R"({"root": {"name": "Gun", "components": [{"type": "Weapon"}]}})");
        // The multiplier defaults to 1, so a test can see whether a rig changed it.
        rt.WriteResource("Anim/" + h.name + ".asset.json",
                         R"({"type": "Engine.AnimatorController", "parameters": [{"name": "MovementSpeedMultiplier", "type": "float", "default": 1}],
                             "clips": [{"name": "idle", "length": 1, "loop": true}],
                             "layers": [{"name": "Base", "states": [{"name": "Idle", "clip": "idle"}], "defaultState": "Idle"}]})");
        return base;
    }
    PlayableCharacter* Hero(const std::string& name) { return engine::Resources::Load<PlayableCharacter>("Heroes/" + name); }
    // A value set on the returned object is seen by what is built later. The rounding test changes
    // Roster/Selected this way between two players.
    NorvoKit::ScriptableFloat* Number(const std::string& path) { return engine::Resources::Load<NorvoKit::ScriptableFloat>(path); }

    // A roster of the heroes in order, with its counters under Roster/.
    PlayableCharactersContainer* WriteRoster(const std::vector<HeroSpec>& heroes, float selected = 0) {
        std::string list;
        // WriteHero both writes the assets and returns the path, so this one pass yields a list
        // such as "Heroes/Ranger", "Heroes/Knight". The order is the index order used for
        // selection.
        for (const HeroSpec& h : heroes) list += (list.empty() ? "\"" : ", \"") + WriteHero(h) + "\"";
        for (const char* c : {"Unlocked", "Locked", "Max", "AllMax", "LevelUps", "Shards", "Medals"}) SavedNumber(std::string("Roster/") + c, 0);
        // The index is saved as a float and is not checked here, so a test can pass one beyond the
        // list.
        SavedNumber("Roster/Selected", selected);
        rt.WriteResource("Roster.asset.json", R"({"type": "PlayableCharactersContainer", "characters": [)" + list +
                                                  R"(], "unlockCharacterET": "Triggers/Unlocked", "levelUpCharacterET": "Triggers/LevelUp",
            "selectedCharacterSF": "Roster/Selected", "unlockedCharactersSF": "Roster/Unlocked", "lockedCharactersSF": "Roster/Locked",
            "maxCharactersSF": "Roster/Max", "allUnlockedCharactersReachedMaxLvlSF": "Roster/AllMax",
            "remainingLevelUpsForUnlockedCharactersSF": "Roster/LevelUps", "remainingHeroShardsSF": "Roster/Shards",
            "remainingHeroMedalsSF": "Roster/Medals"})");
        return engine::Resources::Load<PlayableCharactersContainer>("Roster");
    }
    // Takes the short name of a counter written by WriteRoster, such as "LevelUps".
    float Counter(const char* name) { return Number(std::string("Roster/") + name)->GetValue(); }
};

}  // namespace gametest
