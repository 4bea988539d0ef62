// The shipped pets: four pets with rising gem prices, both templates and item data each, two eggs,
// three slots; every level scene places the spawner and each pet starts on open floor near the
// arena centre in every level; a pet bought at home joins a run and fetches loot there.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/nav/Navigation.h"
#include "kit/pools/GlobalPools.h"
#include "level/run/LevelManager.h"
#include "meta/pets/Pet.h"
#include "rewards/loot/DroppedLootHandler.h"
#include "support/ShippedGame.h"

namespace {

// Checks the shipped pets both through the running game and through the JSON files it is built
// from. The game side launches a scene, steps a few frames and then inspects resources, dormant
// templates and spawned pets; the file side gives the numbers and scene list to check against.
// Tests that need pets in a level unlock or buy them before that level loads, because its spawner
// reads ownership then. A path that cannot be opened leaves nothing to parse, so the JSON library
// throws and the test fails there.
nlohmann::json ReadData(const std::string& relative) {
    std::ifstream in(std::string(ARENA_SOURCE_DATA_DIR) + "/" + relative);
    return nlohmann::json::parse(in);
}

// The log is declared after the game, so it starts capturing once the game object exists and the
// error counts cover everything a test does.
class ShippedPets : public ::testing::Test {
protected:
    // Reads a resource and not a scene object, so it can be called before any scene is launched.
    static PetsContainer* Roster() { return engine::Resources::Load<PetsContainer>("Pets/Roster"); }
    test::ShippedGame game;
    engine::LogCapture log;
};

TEST_F(ShippedPets, TheRosterHoldsFourPricedPetsTwoEggsAndThreeSlots) {
    ASSERT_TRUE(game.Rt().Launch("scenes/Level1.scene.json"));
    game.Frames(3);
    PetsContainer* roster = Roster();
    ASSERT_NE(roster, nullptr);
    ASSERT_EQ(roster->Count(), 4);
    // Starting at 0 makes the comparison cover the first pet too: its price must be above zero,
    // and two equal prices in a row fail.
    float last = 0;
    int fetchers = 0, boosters = 0;
    for (const auto& h : roster->GetPets()) {
        PetData* pet = h.Get();
        ASSERT_NE(pet, nullptr);
        SCOPED_TRACE(pet->Name());
        EXPECT_GT(pet->GetPrice().amount, last) << "prices rise along the roster";
        last = pet->GetPrice().amount;
        EXPECT_EQ(pet->GetPrice().GetFloat(), engine::Resources::Load<NorvoKit::ScriptableFloat>("Currencies/Gems"));
        EXPECT_FALSE(pet->GetPriceName().empty());
        ASSERT_NE(pet->GetItemData(), nullptr);
        EXPECT_FALSE(pet->GetItemData()->GetItemIcon().empty());
        EXPECT_NE(pet->GetPetSelectionGO(), nullptr);
        ASSERT_NE(pet->GetInLevelTemplate(), nullptr);
        EXPECT_NE(pet->EvolutionLevelSF(), nullptr);
        EXPECT_FALSE(pet->IsUnlocked()) << "nothing is owned on a fresh install";
        // Builds the level template without spawning it, so its components can be inspected at
        // rest. It must be discarded at the end of the loop body.
        engine::GameObject* dormant = engine::BuildDormant(pet->GetInLevelTemplate());
        ASSERT_NE(dormant, nullptr);
        EXPECT_NE(dormant->GetComponent<NorvoKit::NavCharacterMotor>(), nullptr);
        EXPECT_NE(dormant->GetComponentInChildren<PetAnimator>(true), nullptr);
        EXPECT_EQ(dormant->GetComponentInChildren<engine::Collider>(true), nullptr) << "pets block nothing and take no hits";
        if (auto* f = dormant->GetComponent<PetLootCollector>()) {
            ++fetchers;
            EXPECT_NE(dormant->GetComponent<LootCollector>(), nullptr);
            EXPECT_FALSE(f->collectableIds.empty());
        }
        if (auto* b = dormant->GetComponent<PetMovementBooster>()) {
            ++boosters;
            // Accepts a boost from 1.10 to 1.20.
            EXPECT_NEAR(b->movementMultiplierFactor, 1.15f, 0.05f);
        }
        engine::World::Current()->DiscardDormant(dormant);
    }
    EXPECT_EQ(fetchers, 3);
    EXPECT_EQ(boosters, 1);
    // The first pet is within reach once the pets cell opens (player level 5).
    EXPECT_LE(roster->GetPet(0)->GetPrice().amount, 40);

    auto* eggs = engine::Resources::Load<PetEggsContainer>("Pets/Eggs");
    ASSERT_NE(eggs, nullptr);
    ASSERT_EQ(eggs->PetEggs().size(), 2u);
    // The last entry is the running total of the chances; a total of 90, for example, would leave
    // 10 in 100 with no pet.
    EXPECT_LT(eggs->PetEggs()[0]->cumulativeChances.back(), 100) << "one egg can hatch nothing";
    ActivePetSlotsContainer* slots = roster->GetActivePetSlotsContainer();
    ASSERT_NE(slots, nullptr);
    ASSERT_EQ(slots->AllSlots().size(), 3u);
    // A new player has one slot open from the start and must earn or buy further ones.
    EXPECT_TRUE(slots->MainPetSlots()[0].IsUnlocked());
    EXPECT_FALSE(slots->MainPetSlots()[1].IsUnlocked());
    EXPECT_TRUE(slots->PurchasablePetSlots()[0].IsPurchasable());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// The pets cell opens at a player level; the gems the player-level rewards have granted by then
// (before any loot or quest) pay for the first pet, so the pets tutorial's Buy is never refused
// on a save that spent no gems.
TEST_F(ShippedPets, TheFirstPetIsPaidByThePlayerLevelRewardsUpToThePetsCell) {
    const int cellLevel = static_cast<int>(ReadData("resources/Meta/Unlocks/PetsCell.asset.json")["defaultValue"].get<float>());
    // At level 1 the player would have had no level-up yet, and the sum below would be
    // meaningless.
    ASSERT_GT(cellLevel, 1);
    float gems = 0;
    bool found = false;
    // A named std::function, because the lambda has to call itself for the children. Nodes without
    // components or children fall back to empty arrays and end the descent.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
        for (const auto& c : node.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "LevelUpScreen") {
                // Separates a missing level-up screen from one that grants no gems, which would
                // both leave the sum at 0.
                found = true;
                // Adds up the gems of levels up to and including the cell's: with the cell at 5, a
                // reward at level 5 counts and one at 6 does not. The list is read with plain
                // indexing on a const node, so the key must exist.
                for (const auto& level : c["specificLevelRewards"])
                    if (level["Level"].get<int>() <= cellLevel)
                        for (const auto& r : level["Rewards"])
                            if (r["Reward"].value("type", "") == "Currencies/Gems") gems += r["Reward"]["amount"].get<float>();
            }
        for (const auto& child : node.value("children", nlohmann::json::array())) walk(child);
    };
    // The parsed file is a temporary that lives until this statement ends, which is long enough
    // for the whole walk.
    walk(ReadData("resources/Level/EndScreen.template.json")["root"]);
    ASSERT_TRUE(found) << "the end screen's level-up rewards";
    const nlohmann::json first = ReadData("resources/Pets/Goldie/Goldie.asset.json");
    // Ties the file read above to the roster's first place, so reordering the roster fails here
    // instead of pricing the wrong pet.
    ASSERT_EQ(ReadData("resources/Pets/Roster.asset.json")["pets"][0], "Pets/Goldie/Goldie");
    EXPECT_EQ(first["price"]["type"], "Currencies/Gems");
    EXPECT_LE(first["price"]["amount"].get<float>(), gems) << "gems granted by level " << cellLevel;
}

TEST_F(ShippedPets, EveryLevelSpawnsTheOwnedPetsOnOpenFloorNearTheCentre) {
    const nlohmann::json build = ReadData("build.json");
    ASSERT_TRUE(game.Rt().Launch("scenes/Level1.scene.json"));
    game.Frames(2);
    // Unlocks the whole roster before the loop, so every scene loaded below should spawn all four.
    for (const auto& h : Roster()->GetPets()) h->GetUnlockedSF()->Set(1);
    // Skips the first two entries of the build list, which are not levels; the list index is also
    // the number the scene is loaded by.
    for (size_t i = 2; i < build["scenes"].size(); ++i) {
        SCOPED_TRACE(build["scenes"][i].get<std::string>());
        engine::SceneManager::LoadScene(static_cast<int>(i));
        game.Frames(4);
        std::vector<Pet*> pets = engine::World::Current()->FindObjectsOfType<Pet>();
        EXPECT_EQ(pets.size(), 4u);
        for (const auto& h : Roster()->GetPets()) {
            // The start position comes from the template, because the spawned pets may already
            // have walked during the four frames.
            engine::GameObject* dormant = engine::BuildDormant(h->GetInLevelTemplate());
            ASSERT_NE(dormant, nullptr);
            const engine::Vector3 at = dormant->GetTransform()->LocalPosition();
            engine::World::Current()->DiscardDormant(dormant);
            engine::NavHit hit;
            EXPECT_TRUE(engine::Navigation::SamplePosition(at, 0.25f, 8, hit)) << h->Name() << " stands on the inner floor";
            // Measured from the origin in a straight line: a start at (3, 0, 3) is 4.24 away and
            // would fail.
            EXPECT_LT(at.Magnitude(), 4.0f);
        }
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(ShippedPets, APetBoughtAtHomeJoinsTheRunAndFetchesLoot) {
    auto* gems = engine::Resources::Load<NorvoKit::ScriptableFloat>("Currencies/Gems");
    PetData* goldie = Roster()->GetPet(0);
    // Sets exactly the price, the least that still has to count as affordable.
    gems->Set(goldie->GetPrice().amount);
    ASSERT_TRUE(goldie->GetPrice().IsAffordable());
    // The test takes the payment itself and then purchases, which stands in for the shop screen.
    goldie->GetPrice().GetFloat()->Deduct(goldie->GetPrice().amount);
    goldie->Purchase();
    ASSERT_TRUE(game.Rt().Launch("scenes/Level1.scene.json"));
    game.Frames(10);
    auto* fetcher = engine::World::Current()->FindObjectOfType<PetLootCollector>();
    ASSERT_NE(fetcher, nullptr);
    ASSERT_NE(LevelManager::PlayerMotor(), nullptr);

    // A coin lying away from the hero's magnet, where the pet can reach it.
    LootData* coin = DroppedLootHandler::GetLootDataByPoolId("coin");
    ASSERT_NE(coin, nullptr);
    engine::Collider* unit = GlobalPools::Instance->RequestLootUnit("coin").Get();
    ASSERT_NE(unit, nullptr);
    const engine::Vector3 hero = LevelManager::PlayerMotor()->GetTransform()->Position();
    // Placed relative to where the hero stands now, so the distance holds wherever the level
    // starts it.
    unit->GetTransform()->SetPosition(hero + engine::Vector3{5, 0, 0});
    unit->GetTransform()->SetLocalScale(engine::Vector3::One());
    DroppedLootHandler::InitializeLoot(unit, coin);
    DroppedLootHandler::ActivateLoot(unit);
    auto* coins = engine::Resources::Load<NorvoKit::ScriptableFloat>("Currencies/Coins");
    // Later compared as a rise, since the saved balance need not start at 0.
    const float before = coins->GetValue();
    bool fetched = false, acted = false;
    // Ends at the first payment, or gives up after 600 frames.
    for (int i = 0; i < 600 && !fetched; ++i) {
        game.Frames(1);
        // Sampled every frame, because the action may be over by the time the loop ends. It ties
        // the payment to the pet, as a coin taken by the hero would raise the balance too.
        acted |= fetcher->GetState() == PetState::DoPetAction;
        fetched = coins->GetValue() > before;
    }
    EXPECT_TRUE(acted);
    EXPECT_TRUE(fetched);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
