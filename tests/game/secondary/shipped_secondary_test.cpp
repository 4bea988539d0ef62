// The shipped secondary weapons: every level scene places one weapon of each kind the roster
// lists, the roster's content holds together (distinct unlock levels above 1, one unlock card each
// in the weapon-unlock category with its capped counter, the run's numbers reset when a run is
// concluded), a home-scene load enables the cards the player's level has reached, and in a shipped
// level each weapon's card unlocks it and it fires.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "level/run/LevelManager.h"
#include "rewards/awards/AwardsCategory.h"
#include "level/modes/EnemiesManager.h"
#include "level/modes/WavesHandler.h"
#include "secondary/area/FlameThrower.h"
#include "secondary/area/MeteoroidSpawner.h"
#include "secondary/area/PlayerHealer.h"
#include "secondary/area/ShockWave.h"
#include "secondary/deployables/LauncherArm.h"
#include "secondary/drones/DroneSpawner.h"
#include "secondary/drones/RVExtraDrones.h"
#include "secondary/deployables/TrapSpawner.h"
#include "secondary/area/Tornado.h"
#include "secondary/framework/SecondaryWeaponSlot.h"
#include "secondary/framework/SecondaryWeapon.h"
#include "support/ShippedGame.h"

namespace {

nlohmann::json ReadData(const std::string& relative) {
    std::ifstream in(std::string(ARENA_SOURCE_DATA_DIR) + "/" + relative);
    return nlohmann::json::parse(in);
}

std::set<std::string> RosterNames() {
    std::set<std::string> out;
    const nlohmann::json roster = ReadData("resources/Secondary/Roster.asset.json");
    for (const auto& path : roster["weapons"]) {
        const std::string p = path.get<std::string>();
        out.insert(p.substr(p.rfind('/') + 1));
    }
    return out;
}

// The roster entries fought by a weapon of the level's rig: all but the drones, whose spawner
// sits with the wave director.
std::set<std::string> RigWeaponNames() {
    std::set<std::string> out = RosterNames();
    out.erase("Drones");
    return out;
}

TEST(ShippedSecondaryData, EveryLevelScenePlacesTheWeaponRigAndTheRigHoldsEachRosterWeapon) {
    const nlohmann::json build = ReadData("build.json");
    for (size_t i = 2; i < build["scenes"].size(); ++i) {
        const std::string scene = build["scenes"][i].get<std::string>();
        bool placed = false;
        const nlohmann::json objects = ReadData(scene)["objects"];
        for (const auto& o : objects) placed |= o.value("template", "") == "Level/SecondaryWeapons";
        EXPECT_TRUE(placed) << scene;
    }
    // Each weapon of the rig fights with one roster entry's data, and each entry that is a
    // weapon of the rig has one there.
    std::set<std::string> inRig;
    const nlohmann::json rig = ReadData("resources/Level/SecondaryWeapons.template.json");
    for (const auto& child : rig["root"]["children"])
        if (child["name"] != "SecondaryWeaponsCanvas") {
            const std::string data = child["components"][0]["weaponData"].get<std::string>();
            EXPECT_TRUE(inRig.insert(data.substr(data.rfind('/') + 1)).second) << data;
        }
    EXPECT_EQ(inRig, RigWeaponNames());
}

// Every value a level scene gives a director's "deadReleaseDelay" (the default where it gives none).
void ReleaseDelays(const nlohmann::json& node, std::vector<float>& out) {
    if (node.is_object()) {
        if (node.contains("type") && node["type"].is_string()) {
            const std::string type = node["type"];
            if (type == "WavesHandler" || type == "EndlessHandler" || type == "TimedEnemiesManager")
                out.push_back(node.value("deadReleaseDelay", type == "TimedEnemiesManager" ? EnemiesManager().deadReleaseDelay
                                                                                           : WavesHandler().deadReleaseDelay));
        }
        for (const auto& [key, value] : node.items()) ReleaseDelays(value, out);
    } else if (node.is_array()) {
        for (const auto& value : node) ReleaseDelays(value, out);
    }
}

TEST(ShippedSecondaryData, ATornadosSpinAndFallEndBeforeTheDirectorsTakeTheDeadBack) {
    const nlohmann::json rig = ReadData("resources/Level/SecondaryWeapons.template.json");
    float spinAndFall = -1;
    for (const auto& child : rig["root"]["children"])
        if (child["components"][0]["type"] == "Tornado")
            spinAndFall = child["components"][0]["enemySpinDuration"].get<float>() + child["components"][0]["enemyFallingDuration"].get<float>();
    ASSERT_GT(spinAndFall, 0);
    const nlohmann::json build = ReadData("build.json");
    std::vector<float> delays;
    for (size_t i = 2; i < build["scenes"].size(); ++i) ReleaseDelays(ReadData(build["scenes"][i].get<std::string>()), delays);
    ASSERT_FALSE(delays.empty());
    for (float d : delays) EXPECT_GT(d, spinAndFall);
}

class ShippedSecondary : public ::testing::Test {
protected:
    template <class T>
    static T* Load(const std::string& path) { return engine::Resources::Load<T>(path); }
    test::ShippedGame game;
    engine::LogCapture log;
};

TEST_F(ShippedSecondary, TheRosterUnlocksInDistinctStepsThroughCappedCardsThatARunsEndResets) {
    ASSERT_TRUE(game.Rt().Launch("scenes/Level1.scene.json"));
    game.Frames(5);
    auto* roster = Load<SecondaryWeaponsContainer>("Secondary/Roster");
    ASSERT_NE(roster, nullptr);
    ASSERT_TRUE(roster->isInitialized);  // by the process-lived manager
    ASSERT_EQ(roster->GetWeaponCount(), static_cast<int>(RosterNames().size()));
    auto* unlocks = Load<AwardsCategory>("Awards/Categories/SecondaryUnlocks");
    const nlohmann::json resets = [] {
        const nlohmann::json managers = ReadData("resources/GlobalManagers.template.json");
        for (const auto& child : managers["root"]["children"])
            if (child["name"] == "DataResetter") return child["components"][0]["resetOnLevelConcluded"];
        return nlohmann::json::array();
    }();
    auto reset = [&](const engine::Asset* a) {
        for (const auto& p : resets)
            if (a && engine::Resources::Load<engine::Asset>(p.get<std::string>()) == a) return true;
        return false;
    };
    int previous = 1;
    for (const auto& h : roster->GetAllWeapons()) {
        SecondaryWeaponData* w = h.Get();
        ASSERT_NE(w, nullptr);
        SCOPED_TRACE(w->Name());
        EXPECT_GT(w->GetUnlockLevel(), previous);  // distinct, sorted, above 1
        previous = w->GetUnlockLevel();
        AwardUnlocker* card = w->GetUnlockerAward();
        ASSERT_NE(card, nullptr);
        EXPECT_FALSE(card->enabledByDefault);
        EXPECT_NE(card->GetCapCounterSF(), nullptr);
        EXPECT_EQ(card->unlockValue, 1);
        bool listed = false;
        for (const auto& a : unlocks->awards) listed |= a.Get() == card;
        EXPECT_TRUE(listed);
        EXPECT_TRUE(reset(card->targetAwardSF.Get()));
        for (const char* stat : {"Damage", "Duration", "Cooldown", "Size"}) EXPECT_NE(w->GetUpgradableProperty(stat), nullptr) << stat;
        EXPECT_NE(w->GetWeaponSelectionGO(), nullptr);
        EXPECT_NE(w->GetItemData(), nullptr);
    }
    // The first weapon comes within a new player's first levels.
    EXPECT_LE(roster->GetWeapon(0)->GetUnlockLevel(), 3);
    for (SecondaryWeapon* weapon : engine::World::Current()->FindObjectsOfType<SecondaryWeapon>()) {
        SCOPED_TRACE(weapon->GetGameObject()->Name());
        EXPECT_TRUE(reset(weapon->levelSF.Get()));
        EXPECT_TRUE(reset(weapon->timerTF.Get()));
        EXPECT_EQ(weapon->levelSF.Get(), weapon->GetWeaponData()->GetUnlockerAward()->targetAwardSF.Get());
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(ShippedSecondary, AHomeLoadEnablesTheCardsThePlayersLevelHasReached) {
    ASSERT_TRUE(game.Rt().Launch("scenes/Level1.scene.json"));
    game.Frames(5);
    auto* roster = Load<SecondaryWeaponsContainer>("Secondary/Roster");
    for (const auto& h : roster->GetAllWeapons()) EXPECT_FALSE(h.Get()->IsUnlocked()) << h.Get()->Name();
    const int reached = roster->GetWeapon(0)->GetUnlockLevel();
    Load<NorvoKit::ScriptableFloat>("Player/Player Level")->Set(static_cast<float>(reached));
    engine::SceneManager::LoadScene(1);
    game.Frames(10);
    for (const auto& h : roster->GetAllWeapons())
        EXPECT_EQ(h.Get()->IsUnlocked(), h.Get()->GetUnlockLevel() <= reached) << h.Get()->Name();
    EXPECT_EQ(Load<NorvoKit::ScriptableFloat>("Secondary/Roster/Unlocked")->GetValue(), 1);
}

TEST_F(ShippedSecondary, EachWeaponsCardUnlocksItInALevelAndItFires) {
    ASSERT_TRUE(game.Rt().Launch("scenes/Level1.scene.json"));
    game.Frames(30);
    std::vector<SecondaryWeapon*> weapons = engine::World::Current()->FindObjectsOfType<SecondaryWeapon>();
    ASSERT_EQ(weapons.size(), RigWeaponNames().size());
    std::vector<int> fired(weapons.size(), 0), released(weapons.size(), 0);
    std::vector<engine::ListenerId> ids, releaseIds;
    PlayerHealer* healer = engine::World::Current()->FindObjectOfType<PlayerHealer>();
    ASSERT_NE(healer, nullptr);
    for (size_t i = 0; i < weapons.size(); ++i) {
        SecondaryWeapon* weapon = weapons[i];
        SCOPED_TRACE(weapon->GetGameObject()->Name());
        ids.push_back(weapon->OnActivated.AddListener([&fired, i] { ++fired[i]; }));
        releaseIds.push_back(weapon->OnReleased.AddListener([&released, i] { ++released[i]; }));
        EXPECT_FALSE(weapon->IsUnlocked());
        weapon->GetWeaponData()->GetUnlockerAward()->Reward();
        EXPECT_TRUE(weapon->IsUnlocked());
        // The card fires it at once; the healer has nothing to heal yet and waits for a hit, the
        // meteors wait for the first enemy, the arm for one in its reach.
        const bool waitsForTarget = dynamic_cast<MeteoroidSpawner*>(weapon) || dynamic_cast<LauncherArm*>(weapon);
        if (weapon == healer) {
            EXPECT_TRUE(healer->IsWaitingForHit());
        } else if (!waitsForTarget) {
            EXPECT_EQ(fired[i], 1);
        }
        // Those that fight over time hold their cooldown meanwhile (a trap weapon only at its
        // count of traps).
        if (!dynamic_cast<ShockWave*>(weapon) && !dynamic_cast<TrapSpawner*>(weapon) &&
            !dynamic_cast<LauncherArm*>(weapon) && weapon != healer) {
            EXPECT_TRUE(weapon->IsOnHold());
        }
    }
    // Each has its slot in the row, in the order the cards were taken.
    auto* row = engine::World::Current()->FindObjectOfType<SecondaryWeaponsUIHandler>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->displayedSlots.size(), weapons.size());
    EXPECT_TRUE(row->slotsScrollViewGO->ActiveSelf());
    size_t shown = 0;
    for (const auto& slot : row->displayedSlots) shown += slot->IsShown() ? 1 : 0;
    EXPECT_EQ(shown, weapons.size());
    // Every slot is on the portrait screen, none over another: the row wraps.
    game.Frames(30);
    engine::Canvas::UpdateAll();  // the layout a drawn frame would have
    std::vector<engine::Rect> rects;
    for (const auto& slot : row->displayedSlots) {
        const engine::Rect r = slot->GetGameObject()->GetComponent<engine::RectTransform>()->ScreenRect();
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.width, static_cast<float>(engine::Screen::Width()) + 0.5f);
        EXPECT_LE(r.y + r.height, static_cast<float>(engine::Screen::Height()) + 0.5f);
        for (const engine::Rect& o : rects)
            EXPECT_FALSE(r.x < o.x + o.width - 0.5f && o.x < r.x + r.width - 0.5f && r.y < o.y + o.height - 0.5f &&
                         o.y < r.y + r.height - 0.5f);
        rects.push_back(r);
    }
    // The flame robot grows out and, with the level's enemies coming at the hero, burns them.
    auto* flame = engine::World::Current()->FindObjectOfType<FlameThrower>();
    ASSERT_NE(flame, nullptr);
    bool burnt = false;
    for (int i = 0; i < 1800 && !burnt; ++i) {
        game.Frames(1);
        burnt = flame->detectedTargetsCount > 0 && flame->IsFiring();
    }
    EXPECT_TRUE(burnt);
    EXPECT_TRUE(flame->IsUsedThisRound());
    // The strike, the meteors and the robots' kind finish their act and let their weapon go; the
    // shock wave has fired again; a hurt hero is healed.
    LevelManager::PlayerHealthy()->TakeDamage(10, false, false);
    auto acted = [&](size_t w) {
        return weapons[w] == healer ? fired[w] >= 1 : fired[w] >= 2 || (fired[w] >= 1 && released[w] >= 1);
    };
    for (int i = 0; i < 1800; ++i) {
        game.Frames(1);
        bool all = true;
        for (size_t w = 0; w < weapons.size(); ++w) all &= acted(w);
        if (all) break;
    }
    for (size_t i = 0; i < weapons.size(); ++i) EXPECT_TRUE(acted(i)) << weapons[i]->GetGameObject()->Name();
    for (size_t i = 0; i < weapons.size(); ++i) {
        weapons[i]->OnActivated.RemoveListener(ids[i]);
        weapons[i]->OnReleased.RemoveListener(releaseIds[i]);
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    // The animators the weapons' units drive have every parameter those set (the spider robot's
    // has no death animations, so sets no death speeds).
    for (const auto& entry : log.Entries()) EXPECT_EQ(entry.message.find("no parameter"), std::string::npos) << entry.message;
}

TEST_F(ShippedSecondary, DronesHatchInAWaveLevelFollowTheHeroAndTheirOfferComesUp) {
    ASSERT_TRUE(game.Rt().Launch("scenes/Level1.scene.json"));
    game.Frames(30);
    auto* spawner = engine::World::Current()->FindObjectOfType<DroneSpawner>();
    auto* offer = engine::World::Current()->FindObjectOfType<RVExtraDrones>();
    ASSERT_NE(spawner, nullptr);
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(spawner->pool.takenUnits.empty());
    int spawned = 0;
    spawner->OnDroneSpawned.AddListener([&] { ++spawned; });
    // The drones' card adds one to the number: one drone comes out of the hatch.
    Load<SecondaryWeaponData>("Secondary/Drones/Drones")->GetUnlockerAward()->Reward();
    EXPECT_EQ(spawned, 1);
    ASSERT_EQ(spawner->pool.takenUnits.size(), 1u);
    Drone* drone = spawner->pool.takenUnits.front().Get();
    game.Frames(60 * 4);
    EXPECT_EQ(spawner->activeDrones.size(), 1u);
    const engine::Vector3 hero = LevelManager::PlayerHealthy()->GetTransform()->Position();
    const engine::Vector3 at = drone->GetTransform()->Position();
    // With the hero, or off after an enemy near it.
    EXPECT_TRUE(drone->GetTarget() || engine::Vector3(at.x - hero.x, 0, at.z - hero.z).Magnitude() < 8);
    EXPECT_TRUE(drone->IsAlive());
    EXPECT_NEAR(at.y, drone->normalY, 0.5f);
    // The offer's first showing comes a minute and a half into the level.
    EXPECT_TRUE(offer->canDisplay);
    EXPECT_FALSE(offer->IsShown());
    offer->displayTimer = offer->firstActivationTime - 0.1f;
    game.Frames(10);
    EXPECT_TRUE(offer->IsShown());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
