// Weapon milestones and the run's loot tally: which kill throws which pickup in each mode, the
// saved index across pickups, replacements and runs, and the tally's mirror of added currency.

#include <string>

#include "engine/prefs/PlayerPrefs.h"
#include "level/enemies/Enemy.h"
#include "level/modes/EnemiesHandler.h"
#include "level/modes/EnemiesManager.h"
#include "rewards/drops/LevelLootHandler.h"
#include "tests/game/rewards/loot/LootFixture.h"

namespace {

// Each test opens a level made of a director for one mode and a loot handler, then fakes kills by
// writing the director's counters and invoking its death event. What the handler threw is read
// from the weapon pools: a taken unit is a pickup lying out. Progress lives in three places that
// the tests compare: the handler's current index, the index saved in the player prefs, and the
// held weapon's value. Open must come before any kill, since it sets the director that the kill
// goes to, and prefs or values that a level should start from must be written before Open.
class LevelLootTest : public loottest::LootTest {
protected:
    void SetUp() override {
        LootTest::SetUp();
        rt.WriteResource("Run/Held.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "id": "Held"})");
        rt.WriteResource("Run/Sel.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "id": "Sel"})");
        rt.WriteResource("Run/RoundCoins.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "id": "RoundCoins"})");
        // Three pickups, each setting the held weapon one step up, each from its own pool.
        for (int i = 1; i <= 3; ++i)
            rt.WriteResource("Weapons/W" + std::to_string(i) + ".asset.json",
                             R"({"type": "LootData", "poolID": "weapon)" + std::to_string(i) + R"(", "changeMethod": "Set",
                                 "floatChange": {"type": "Run/Held", "amount": )" + std::to_string(i) + "}}");
        // The order in this list is what a milestone's lootIndex refers to, counted from 0, while
        // the held values count from 1: lootIndex 0 throws W1 from pool weapon1, and picking it up
        // sets Held to 1.
        rt.WriteResource("Heroes/Test.asset.json",
                         R"({"type": "PlayableCharacter", "weaponsLoot": ["Weapons/W1", "Weapons/W2", "Weapons/W3"]})");
        rt.WriteResource("Heroes/Roster.asset.json",
                         R"({"type": "PlayableCharactersContainer", "characters": ["Heroes/Test"], "selectedCharacterSF": "Run/Sel"})");
        held = engine::Resources::Load<NorvoKit::ScriptableFloat>("Run/Held");
        roundCoins = engine::Resources::Load<NorvoKit::ScriptableFloat>("Run/RoundCoins");
        for (int i = 1; i <= 3; ++i) weapons[i - 1] = engine::Resources::Load<LootData>("Weapons/W" + std::to_string(i));
    }

    // The director of `mode` ("waves", "endless", "timed") and the handler with its fields.
    LevelLootHandler* Open(const std::string& mode, const std::string& fields) {
        // A mode other than "timed" or "endless" gets the waves director. None of the directors
        // starts by itself, so no enemies but the tests' own die.
        const std::string director = mode == "timed" ? R"({"type": "EnemiesManager", "activateOnStart": false})"
                                     : mode == "endless" ? R"({"type": "EndlessHandler", "playOnStart": false})"
                                                         : R"({"type": "WavesHandler", "playOnStart": false})";
        // Templates are loaded once per path: each level gets paths of its own.
        const std::string n = std::to_string(++opened_);
        rt.WriteResource("Level/Director" + n + ".template.json", R"({"root": {"name": "Director", "components": [)" + director + "]}}");
        rt.WriteResource("Level/Loot" + n + ".template.json", R"({"root": {"name": "LevelLoot", "components": [
            {"type": "LevelLootHandler", "charactersContainer": "Heroes/Roster", "heldMainWeaponIndex": "Run/Held",
             "roundSaveableLoot": [{"mainLootSF": "Run/Coins", "roundSavedLootSF": "Run/RoundCoins"}])" +
                                                             (fields.empty() ? "" : ", " + fields) + "}]}}");
        engine::GameObject* d = engine::Instantiate(engine::Resources::LoadTemplate("Level/Director" + n));
        // One of the two pointers is null after this, and the kill helper chooses by it. The
        // endless director is found as an EnemiesHandler too, so it shares the waves path.
        waves = d->GetComponent<EnemiesHandler>();
        timed = d->GetComponent<EnemiesManager>();
        // Made after the director, so that one is already in the world when the handler starts.
        LevelLootHandler* h = engine::Instantiate(engine::Resources::LoadTemplate("Level/Loot" + n))->GetComponent<LevelLootHandler>();
        Hero({30, 0, 30});  // far from every throw: nothing is picked up unless a test flies it in
        rt.Frames(1);
        return h;
    }
    // The template is written again on each call with the same text, so it makes no difference
    // which write is loaded.
    Enemy* Victim() {
        rt.WriteResource("Enemies/E.template.json", R"({"root": {"name": "Enemy", "components": [
            {"type": "Engine.NavMeshAgent"}, {"type": "Engine.SphereCollider", "radius": 0.5},
            {"type": "HealthyTarget", "maxHealth": 10, "flashOnDamage": false, "dropBloodOnDeath": false},
            {"type": "NorvoKit.NavCharacterMotor"}, {"type": "Enemy"}]}})");
        return engine::Instantiate(engine::Resources::LoadTemplate("Enemies/E"), engine::Vector3{1, 0, 1},
                                   engine::Quaternion::Identity())
            ->GetComponent<Enemy>();
    }
    // A death in wave `wave` at `percent` % killed (or at `kills` kills in a timed run).
    void Die(int wave, int percent, bool byPlayer = true, int kills = 0) {
        Enemy* e = Victim();
        // The damage comes before the event because the event carries only the enemy: whether the
        // player made the kill has to be on it by then.
        e->GetHealthyTarget()->TakeDamage(1000, byPlayer, false);
        if (waves) {
            // The counters are set before the event, as the handler judges the kill by them. The
            // wave index counts from 0 and spawnedCounter is what remains of 100: wave 2 at 85 %
            // gives index 1 and 15 left.
            waves->currentWaveIndex = wave - 1;
            waves->spawnedTotal = 100;
            waves->spawnedCounter = 100 - percent;
            waves->OnEnemyDeath.Invoke(e);
        } else {
            timed->killsCount = kills;
            timed->OnEnemyDeath.Invoke(e);
        }
    }
    // The pickup lying out (the only taken weapon unit), or -1 for none.
    int ThrownWeapon() {
        // The result counts from 0 like lootIndex, so a unit from pool weapon2 gives 1. More than
        // one unit out, in one pool or across two, gives -100, which no test expects and so fails
        // the comparison.
        int found = -1;
        for (int i = 0; i < 3; ++i) {
            const size_t n = Taken("weapon" + std::to_string(i + 1));
            if (n > 1 || (n == 1 && found >= 0)) return -100;
            if (n == 1) found = i;
        }
        return found;
    }
    // Call it only with exactly one pickup out: with none, the index of -1 would ask for a pool
    // named weapon0.
    engine::Collider* Out() { return TakenUnits("weapon" + std::to_string(ThrownWeapon() + 1)).at(0); }
    // Flies the lying pickup into the hero.
    void PickUp() {
        engine::Collider* unit = Out();
        rt.Frames(60);  // landed
        LootCollector* collector = engine::World::Current()->FindObjectOfType<LootCollector>();
        // The unit is handed straight to the collector, so the hero's distance does not matter;
        // the frames after it give the unit time to arrive.
        collector->CollectLoot({engine::Handle<engine::Collider>(unit)});
        rt.Frames(120);
    }

    // The value the pickups set, and the one the handler compares with a milestone's weapon before
    // throwing it.
    NorvoKit::ScriptableFloat* held = nullptr;
    NorvoKit::ScriptableFloat* roundCoins = nullptr;
    LootData* weapons[3] = {};
    EnemiesHandler* waves = nullptr;
    EnemiesManager* timed = nullptr;
    // Not reset in SetUp, so tests that set up several times still get fresh template paths.
    int opened_ = 0;
};

// A milestone is reached in a later wave, or in its own wave once the percentage is at least its
// own. Wave 2 at 85 % reaches the first two, wave 5 at 0 % all three, wave 2 at 49 % none.
constexpr const char* kWaveMilestones = R"([{"waveNumber": 2, "wavePercentage": 50, "lootIndex": 0},
    {"waveNumber": 2, "wavePercentage": 80, "lootIndex": 1}, {"waveNumber": 4, "wavePercentage": 0, "lootIndex": 2}])";

TEST_F(LevelLootTest, AKillThrowsTheLastMilestoneItReachesInEachMode) {
    const std::string waveFields = std::string(R"("waveModeLoots": )") + kWaveMilestones;
    // The waves list is left empty, so a throw in this mode can only come from the endless list.
    const std::string endlessFields = std::string(R"("waveModeLoots": [], "endlessModeLoots": )") + kWaveMilestones;
    const std::string timedFields = R"("useSmartMode": true, "smartModeLoots": [{"kills": 10, "lootIndex": 0},
        {"kills": 30, "lootIndex": 1}, {"kills": 50, "lootIndex": 2}])";
    struct Case {
        const char* name;
        std::string mode, fields;
        int savedIndex, heldIndex, wave, percent, kills;
        bool byPlayer;
        int thrown;       // pickup index out after the death, -1 none
        int currIndex;    // the handler's index after it
        // A throw moves the handler's index but not the saved one, which waits for the pickup: the
        // first case ends with 1 and 0. Stepping past a weapon already held does save: from saved
        // index 1 with Held at 3, wave 9 ends at 2 in both.
        int savedAfter;   // "level_progress_loot_index" after it
    } cases[] = {
        {"wave 2 at 85% skips the 50% milestone", "waves", waveFields, 0, 0, 2, 85, 0, true, 1, 1, 0},
        {"the same kill not by the player", "waves", waveFields, 0, 0, 2, 85, 0, false, -1, 0, 0},
        {"a later wave counts every milestone before it", "waves", waveFields, 0, 0, 5, 0, 0, true, 2, 2, 0},
        {"not reached yet", "waves", waveFields, 0, 0, 2, 49, 0, true, -1, 0, 0},
        {"the saved index starts the walk", "waves", waveFields, 1, 0, 2, 60, 0, true, -1, 1, 1},
        {"a held weapon beyond steps past without a throw", "waves", waveFields, 1, 3, 9, 0, 0, true, -1, 2, 2},
        {"held beyond the last milestone stays on it", "waves", waveFields, 2, 3, 9, 0, 0, true, -1, 2, 2},
        {"endless takes its own list", "endless", endlessFields, 0, 0, 4, 0, 0, true, 2, 2, 0},
        {"timed counts kills", "timed", timedFields, 0, 0, 0, 0, 30, true, 1, 1, 0},
        {"timed below the first", "timed", timedFields, 0, 0, 0, 0, 9, true, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework also runs SetUp before the body and TearDown after it, so the
        // fixtures must bear repeated calls of both.
        SetUp();
        // Written before the level opens, as the handler starts its walk from the saved index.
        engine::PlayerPrefs::SetInt(LevelLootHandler::kLootIndexKey, c.savedIndex);
        held->Set(static_cast<float>(c.heldIndex));
        LevelLootHandler* h = Open(c.mode, c.fields);
        Die(c.wave, c.percent, c.byPlayer, c.kills);
        EXPECT_EQ(ThrownWeapon(), c.thrown);
        EXPECT_EQ(h->currIndex, c.currIndex);
        // The fallback of -1 tells a key that was never written from a saved 0.
        EXPECT_EQ(engine::PlayerPrefs::GetInt(LevelLootHandler::kLootIndexKey, -1), c.savedAfter);
        TearDown();
    }
}

TEST_F(LevelLootTest, PickupsAdvanceTheSavedIndexOnceAndTheLastOneEndsTheRunsThrows) {
    LevelLootHandler* h = Open("waves", std::string(R"("waveModeLoots": )") + kWaveMilestones);
    // Exactly 50 %: the bound is inclusive.
    Die(2, 50);
    ASSERT_EQ(ThrownWeapon(), 0);
    engine::Collider* first = Out();
    // Left lying, it vanishes for the next milestone's pickup and takes its listener along.
    Die(2, 80);
    EXPECT_EQ(ThrownWeapon(), 1);
    EXPECT_FALSE(first->GetGameObject()->ActiveSelf()) << "back in its pool";
    // The listener moves along with the pickup. One left on the first weapon's data would let a
    // pickup that is gone still advance the index.
    EXPECT_EQ(weapons[0]->OnCollected.ListenerCount(), 0u);
    EXPECT_EQ(weapons[1]->OnCollected.ListenerCount(), 1u);
    PickUp();
    EXPECT_EQ(held->GetValue(), 2);
    // Taking the pickup of index 1 moves on to 2, and -1 marks that nothing is lying out.
    EXPECT_EQ(h->currIndex, 2);
    EXPECT_EQ(h->droppedLootIndex, -1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(LevelLootHandler::kLootIndexKey, -1), 2);
    EXPECT_EQ(ThrownWeapon(), -1);

    Die(4, 10);
    ASSERT_EQ(ThrownWeapon(), 2);
    PickUp();
    EXPECT_EQ(held->GetValue(), 3);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(LevelLootHandler::kLootIndexKey, -1), 2) << "the last milestone stays";
    // Wave 6 is past every milestone, so the index alone would allow a throw; having taken the
    // last pickup is what rules it out.
    Die(6, 100);
    EXPECT_EQ(ThrownWeapon(), -1) << "nothing more in this run";

    // The next run starts at the last milestone again; a data reset puts it back to the first.
    TearDown();
    // Tearing down and setting up stands for a new run; the saved index outlives it.
    SetUp();
    // With Held still at 3 the last milestone's weapon would count as already held, and the kill
    // below would throw nothing.
    held->Set(0);
    h = Open("waves", std::string(R"("waveModeLoots": )") + kWaveMilestones);
    EXPECT_EQ(h->currIndex, 2);
    Die(4, 0);
    EXPECT_EQ(ThrownWeapon(), 2);
    // The reset must reach both the running handler's index and the saved one.
    h->ResetData();
    EXPECT_EQ(h->currIndex, 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(LevelLootHandler::kLootIndexKey, -1), 0);
}

TEST_F(LevelLootTest, ADisabledHandlerNeitherListensToThePickupNorToKills) {
    // Saved explicitly, so the later check for 0 reads a real entry and not the fallback of -1.
    engine::PlayerPrefs::SetInt(LevelLootHandler::kLootIndexKey, 0);
    LevelLootHandler* h = Open("waves", std::string(R"("waveModeLoots": )") + kWaveMilestones);
    Die(2, 50);
    ASSERT_EQ(ThrownWeapon(), 0);
    h->SetEnabled(false);
    EXPECT_EQ(weapons[0]->OnCollected.ListenerCount(), 0u);
    // The pickup itself still works while the handler is off: the hero takes it, but nobody
    // advances the index.
    PickUp();
    EXPECT_EQ(engine::PlayerPrefs::GetInt(LevelLootHandler::kLootIndexKey, -1), 0) << "no stale index written";
    // Wave 2 at 90 % would reach the second milestone, so an unchanged dropped index shows that
    // the kill went unheard.
    Die(2, 90);
    EXPECT_EQ(h->droppedLootIndex, 0);
    h->SetEnabled(true);
    Die(2, 90);
    EXPECT_EQ(h->droppedLootIndex, 1) << "enabled again, it watches the kills again";
    EXPECT_EQ(ThrownWeapon(), 1) << "the first pickup, taken meanwhile, is left to the hero";
}

TEST_F(LevelLootTest, TheTallyMirrorsTruncatedAdditionsWhileEnabledAndReloadsAtTheStart) {
    // Set before the level opens, because the handler loads its cached amount from this value at
    // the start.
    roundCoins->Set(5);
    LevelLootHandler* h = Open("waves", "");
    // A reference into the handler's own list, so the checks below see its later changes.
    LevelLootHandler::RoundCollectedLoot& entry = h->GetCollectedLoot().at(0);
    EXPECT_EQ(entry.cachedRoundLootAmount, 5) << "a resumed run keeps its tally";
    // The addition is cut to a whole number before it is tallied: 5 + 2 = 7, not 7.7.
    coins->Add(2.7f);
    EXPECT_EQ(entry.cachedRoundLootAmount, 7);
    EXPECT_EQ(roundCoins->GetValue(), 7);
    // Neither the deduction nor the 4 added while disabled reaches the tally, so the final 1 takes
    // it from 7 to 8.
    coins->Deduct(1);
    h->SetEnabled(false);
    coins->Add(4);
    h->SetEnabled(true);
    coins->Add(1);
    EXPECT_EQ(entry.cachedRoundLootAmount, 8);
    EXPECT_EQ(roundCoins->GetValue(), 8);
}

}  // namespace
