#include "combat/hero/PlayableCharactersContainer.h"

#include "HeroFixture.h"

namespace gametest {
namespace {

class HeroRoster : public HeroTest {
protected:
    int Count(const char* trigger) {
        auto* et = engine::Resources::Load<NorvoKit::Quests::EventTrigger>(std::string("Triggers/") + trigger);
        auto* counter = new int(0);
        counters_.emplace_back(counter);
        et->OnTriggered.AddListener([counter] { ++*counter; });
        return 0;
    }
    int* Counted(size_t i) { return counters_[i].get(); }
    // A manager over the roster, as the home and level scenes place it.
    void PlaceManager() {
        rt.WriteResource("Manager.template.json",
                         R"({"root": {"name": "Heroes", "components": [{"type": "PlayableCharactersManager", "charactersContainer": "Roster"}]}})");
        manager = engine::Instantiate(engine::Resources::LoadTemplate("Manager"));
    }
    engine::GameObject* manager = nullptr;

private:
    std::vector<std::unique_ptr<int>> counters_;
};

// The counters at creation: unlocked and locked heroes, the roster size, whether every owned hero
// is capped, level-ups left (an uncapped hero adds none), shards to cap every hero (owned or
// not, rounded up per hero) and medals for the locked heroes after the first.
TEST_F(HeroRoster, InitializeCountsFromTheSavedNumbers) {
    PlayableCharactersContainer* roster = WriteRoster({
        {.name = "First", .levelCap = 10, .level = 3, .unlocked = false, .medals = 50},
        {.name = "Second", .levelCap = -1, .level = 3},
        {.name = "Third", .levelCap = 4, .level = 2, .unlocked = false, .medals = 12.2f},
        {.name = "Fourth", .levelCap = 2, .level = 2},
    });
    ASSERT_NE(roster, nullptr);
    PlaceManager();
    EXPECT_FLOAT_EQ(Counter("Max"), 4);
    EXPECT_FLOAT_EQ(Counter("Unlocked"), 2);
    EXPECT_FLOAT_EQ(Counter("Locked"), 2);
    EXPECT_FLOAT_EQ(Counter("AllMax"), 0) << "the uncapped owned hero is never at its cap";
    EXPECT_FLOAT_EQ(Counter("LevelUps"), 0) << "Fourth is capped and Second has no cap: nothing, not -4";
    // First: levels 4..10 at 10 each; Third: levels 3..4; Second has no cap; Fourth is capped.
    EXPECT_FLOAT_EQ(Counter("Shards"), 70 + 20);
    EXPECT_FLOAT_EQ(Counter("Medals"), 13) << "the first hero is never counted; 12.2 rounds up";

    // Every later creation gives the same counts.
    engine::World::Current()->Destroy(manager);
    rt.Frames(1);
    PlaceManager();
    EXPECT_FLOAT_EQ(Counter("Unlocked"), 2);
    EXPECT_FLOAT_EQ(Counter("Locked"), 2);
}

// The selected hero is the saved index taken to the nearest integer (half to even); the index
// itself is truncated; outside the roster there is none.
TEST_F(HeroRoster, SelectionRoundsWhileTheIndexTruncates) {
    PlayableCharactersContainer* roster = WriteRoster({{.name = "A"}, {.name = "B"}, {.name = "C"}});
    struct Case {
        float saved;
        const char* hero;  // null: none
        int index;
    };
    for (const Case& c : {Case{1.6f, "C", 1}, Case{2.5f, "C", 2}, Case{0.5f, "A", 0}, Case{1.5f, "C", 1}, Case{3, nullptr, 3},
                          Case{2.6f, nullptr, 2}}) {
        Number("Roster/Selected")->Set(c.saved);
        PlayableCharacter* selected = roster->GetSelectedCharacter();
        EXPECT_EQ(selected, c.hero ? Hero(c.hero) : nullptr) << c.saved;
        EXPECT_EQ(roster->GetSelectedCharacterIndex(), c.index) << c.saved;
    }
    roster->SetSelectedCharacterIndex(1);
    EXPECT_EQ(roster->GetSelectedCharacter(), Hero("B"));
    EXPECT_EQ(roster->GetCharacterIndex(Hero("C")), 2);
    EXPECT_EQ(roster->GetCharacterIndex(nullptr), -1);
    EXPECT_EQ(roster->GetCharacter(3), nullptr);
}

// Unlocking a locked hero moves one hero between the counters and raises the quest trigger;
// unlocking it again changes nothing. A newly owned hero below its cap clears the all-capped flag.
TEST_F(HeroRoster, UnlockCountsOnlyAChange) {
    WriteRoster({{.name = "A", .levelCap = 2, .level = 2}, {.name = "B", .levelCap = 5, .unlocked = false, .medals = 10}});
    Count("Unlocked");
    PlaceManager();
    EXPECT_FLOAT_EQ(Counter("AllMax"), 1);
    int unlocks = 0;
    Hero("B")->OnUnlocked.AddListener([&](UpgradableItemData*) { ++unlocks; });

    Hero("B")->Unlock();
    EXPECT_TRUE(Hero("B")->IsUnlocked());
    EXPECT_FLOAT_EQ(Counter("Unlocked"), 2);
    EXPECT_FLOAT_EQ(Counter("Locked"), 0);
    EXPECT_FLOAT_EQ(Counter("LevelUps"), 4);
    EXPECT_FLOAT_EQ(Counter("AllMax"), 0);
    EXPECT_EQ(*Counted(0), 1);

    Hero("B")->SetUnlockedState(true);
    EXPECT_EQ(unlocks, 1);
    EXPECT_FLOAT_EQ(Counter("Unlocked"), 2);
    EXPECT_EQ(*Counted(0), 1);

    Hero("A")->SetUnlockedState(false);
    EXPECT_FALSE(Hero("A")->IsUnlocked());
    EXPECT_EQ(unlocks, 1) << "locking raises nothing";
}

// Buying a level in several presses counts it once: the remaining level-ups follow the levels and
// the quest trigger is raised once per level gained, while the item event follows every press.
// Nothing is counted while no manager is enabled.
TEST_F(HeroRoster, LevelUpsAreCountedPerLevelGained) {
    WriteRoster({{.name = "A", .levelCap = 10}, {.name = "B", .levelCap = 10, .unlocked = false}});
    Count("LevelUp");
    PlaceManager();
    int presses = 0;
    Hero("A")->OnLeveledUp.AddListener([&](UpgradableItemData*) { ++presses; });
    EXPECT_FLOAT_EQ(Counter("LevelUps"), 9);

    for (int i = 0; i < 3; ++i) Hero("A")->AddEvolutionPoints(4);  // 12 points: one level
    EXPECT_EQ(presses, 3);
    EXPECT_EQ(*Counted(0), 1);
    EXPECT_FLOAT_EQ(Counter("LevelUps"), 8);

    Hero("A")->AddEvolutionPoints(30);  // three levels at once
    EXPECT_EQ(*Counted(0), 4);
    EXPECT_FLOAT_EQ(Counter("LevelUps"), 5);

    Hero("B")->AddEvolutionPoints(10);  // a locked hero levels too, but has no level-ups counted
    EXPECT_EQ(*Counted(0), 5);
    EXPECT_FLOAT_EQ(Counter("LevelUps"), 5);

    manager->SetActive(false);
    Hero("A")->AddEvolutionPoints(10);
    EXPECT_EQ(*Counted(0), 5);
    manager->SetActive(true);
    Hero("A")->AddEvolutionPoints(10);
    EXPECT_EQ(*Counted(0), 6) << "the level gained while off is taken as known on re-enable";
}

// Stat-bar caps: the first entry for a property wins; an unlisted property has none.
TEST_F(HeroRoster, PropertyCapsKeepTheFirstEntry) {
    SavedNumber("Caps/DamageCap", 500);
    SavedNumber("Caps/OtherCap", 9);
    rt.WriteResource("Caps.template.json", R"({"root": {"name": "Caps", "components": [{"type": "CharacterPropertiesCap",
        "propertyCaps": [{"progressCapSF": "Caps/DamageCap", "propertyData": "Props/Damage"},
                         {"progressCapSF": "Caps/OtherCap", "propertyData": "Props/Damage"}]}]}})");
    engine::GameObject* o = engine::Instantiate(engine::Resources::LoadTemplate("Caps"));
    rt.Frames(1);
    auto* caps = o->GetComponent<CharacterPropertiesCap>();
    auto* damage = engine::Resources::Load<UpgradableItemPropertyData>("Props/Damage");
    auto* health = engine::Resources::Load<UpgradableItemPropertyData>("Props/Health");
    EXPECT_EQ(caps->GetPropertyCap(damage), Number("Caps/DamageCap"));
    EXPECT_EQ(caps->GetPropertyCap(health), nullptr);
}

}  // namespace
}  // namespace gametest
