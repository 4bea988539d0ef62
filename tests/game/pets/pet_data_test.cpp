// Pet data: buying, egg rolls and hatching, the owned list with its duplicates, the roster's
// look-ups across a language switch, and the equip slots' loads.

#include "engine/core/Random.h"
#include "engine/loc/GameLocalization.h"
#include "tests/game/pets/PetsFixture.h"

namespace {

using engine::PlayerPrefs;
using petstest::PetsTest;

// Follows a pet from being bought or hatched to the inventory handler, which either lists it as
// new or stores a duplicate, and on to the saved preferences. Listeners are attached before the
// action whose calls they count. To see what a load makes of the saved state, the tests build
// another handler with Inventory() or switch one off and on. The later tests cover the roster's
// look-ups and the equip slots, which open by default, through the player's level or by being
// bought.
TEST_F(PetsTest, BuyingALockedPetOwnsItAtLevelOneAndTheInventoryListsItOnce) {
    PetData* dog = Pet("Dog");
    dog->EvolutionLevelSF()->Set(4);  // a stale level from an earlier save is replaced
    PetInventoryHandler* inv = Inventory();
    std::vector<std::string> journal;
    inv->OnNewPetAdded.AddListener([&](PetData* p) { journal.push_back("new " + p->Name()); });
    inv->OnDublicatedPetAdded.AddListener([&](PetData* p) { journal.push_back("dup " + p->Name()); });
    int purchased = 0, unlocked = 0;
    dog->OnPurchased.AddListener([&](PetData*) { ++purchased; });
    dog->OnUnlocked.AddListener([&](UpgradableItemData*) { ++unlocked; });

    EXPECT_TRUE(inv->UnlockedPets().empty());
    dog->Purchase();
    EXPECT_TRUE(dog->IsUnlocked());
    EXPECT_EQ(PlayerPrefs::GetFloat("Dog_Unlocked_VALUE"), 1);
    EXPECT_EQ(Level(dog), 1);
    EXPECT_EQ(purchased, 1);
    EXPECT_EQ(unlocked, 1);
    EXPECT_EQ(Names(inv->UnlockedPets()), std::vector<std::string>{"Dog"});
    EXPECT_EQ(journal, std::vector<std::string>{"new Dog"});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Pet : Dog is Purchased with start level = 1"));

    // A second purchase of an owned pet keeps its level and stores a duplicate.
    dog->EvolutionLevelSF()->Set(3);
    dog->Purchase();
    EXPECT_EQ(unlocked, 1);
    EXPECT_EQ(Level(dog), 3);
    EXPECT_EQ(journal.back(), "dup Dog");
    // Duplicates are saved as a count and numbered entries, so the first one sits under Pets0_. It
    // is stored at level 1, the level a purchase gives, though the owned dog stands at 3.
    EXPECT_EQ(PlayerPrefs::GetInt("Pets_Count"), 1);
    EXPECT_EQ(PlayerPrefs::GetString("Pets0_ID"), "DogItem") << "stored under the item's asset name";
    EXPECT_EQ(PlayerPrefs::GetInt("Pets0_Level"), 1);

    // A fresh handler lists the owned pets in roster order.
    Own(Pet("Cat"));
    PetInventoryHandler* again = Inventory();
    EXPECT_EQ(Names(again->UnlockedPets()), (std::vector<std::string>{"Cat", "Dog"}));
}

// AddPet() compares the given level with the owned one. With the cat at 3, levels 2 and 3 are
// stored as duplicates, while 4 counts as new and puts the cat on the list a second time.
TEST_F(PetsTest, AddPetStoresADuplicateUpToTheOwnedLevelAndAppendsAgainAboveIt) {
    PetData* cat = Pet("Cat");
    Own(cat, 3);
    PetInventoryHandler* inv = Inventory();
    int fresh = 0, dup = 0;
    inv->OnNewPetAdded.AddListener([&](PetData*) { ++fresh; });
    inv->OnDublicatedPetAdded.AddListener([&](PetData*) { ++dup; });

    inv->AddPet(cat, 2);
    inv->AddPet(cat, 3);
    EXPECT_EQ(dup, 2);
    ASSERT_EQ(inv->getInventory()->GetInventoryItems().size(), 2u);
    EXPECT_EQ(inv->getInventory()->GetInventoryItems()[0].Level, 2);
    inv->AddPet(cat, 4);
    EXPECT_EQ(fresh, 1);
    EXPECT_EQ(Names(inv->UnlockedPets()), (std::vector<std::string>{"Cat", "Cat"})) << "listed again, as designed";
    EXPECT_EQ(Level(cat), 3) << "its level is not changed";

    // Switching the handler off and on lists each owned pet once.
    inv->GetGameObject()->SetActive(false);
    inv->GetGameObject()->SetActive(true);
    // Enabling the handler rebuilds the list from the owned pets, so the second cat entry, left by
    // the level 4 addition, is gone.
    EXPECT_EQ(Names(inv->UnlockedPets()), std::vector<std::string>{"Cat"});
}

TEST_F(PetsTest, EggRollsPickTheFirstLevelWhoseRunningTotalReachesTheRoll) {
    PetEggData* egg = Egg();
    // Chances are kept as running totals, and the first total not below the roll wins: 61 is past
    // 60 but within 90, so it gives level 2, while 60 itself still gives level 1.
    EXPECT_EQ(egg->cumulativeChances, (std::vector<int>{60, 90, 100}));
    struct Case {
        int roll, level;
    } cases[] = {{1, 1}, {60, 1}, {61, 2}, {90, 2}, {91, 3}, {100, 3}};
    for (const Case& c : cases) EXPECT_EQ(egg->LevelForRoll(c.roll), c.level) << "roll " << c.roll;

    rt.WriteResource("Pets/Short.asset.json", R"({"type": "PetEggData", "petLevelChances": [{"level": 2, "chance": 40}]})");
    rt.WriteResource("Pets/Empty.asset.json", R"({"type": "PetEggData"})");
    auto* shortEgg = engine::Resources::Load<PetEggData>("Pets/Short");
    EXPECT_EQ(shortEgg->LevelForRoll(40), 2);
    EXPECT_EQ(shortEgg->LevelForRoll(41), 0) << "rolls above the table's total hatch nothing";
    EXPECT_EQ(engine::Resources::Load<PetEggData>("Pets/Empty")->LevelForRoll(1), 0);

    // Hatching draws 1..100 from the seeded source and raises the rolled level.
    std::vector<int> heard;
    egg->OnHatched.AddListener([&](int l) { heard.push_back(l); });
    engine::Random::InitState(7);
    std::vector<int> first;
    for (int i = 0; i < 40; ++i) first.push_back(egg->Hatch());
    // The same seed replays the same draws, so the second forty hatches must match the first forty
    // one by one. The listener hears both runs, hence 80 entries.
    engine::Random::InitState(7);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(egg->Hatch(), first[static_cast<size_t>(i)]);
    EXPECT_EQ(heard.size(), 80u);
    for (int l : first) EXPECT_TRUE(l >= 1 && l <= 3) << l;
}

TEST_F(PetsTest, AHatchGivesALockedPetOnceAtTheRolledLevelAndAnOwnedOneOneAddition) {
    PetInventoryHandler* inv = Inventory();
    int fresh = 0, dup = 0;
    inv->OnNewPetAdded.AddListener([&](PetData*) { ++fresh; });
    inv->OnDublicatedPetAdded.AddListener([&](PetData*) { ++dup; });

    inv->OnPetEggHatched(0);
    EXPECT_TRUE(inv->UnlockedPets().empty()) << "a roll of 0 hatches nothing";
    EXPECT_EQ(Roster()->GetUnlockedCount(), 0);

    inv->OnPetEggHatched(3);
    ASSERT_EQ(inv->UnlockedPets().size(), 1u) << "listed once";
    // The pet is read from the list, because the test doesn't fix which of the three locked pets a
    // hatch picks.
    PetData* got = inv->UnlockedPets()[0].Get();
    EXPECT_TRUE(got->IsUnlocked());
    EXPECT_EQ(Level(got), 3) << "the rolled level, not 1";
    EXPECT_EQ(fresh, 1);
    EXPECT_EQ(dup, 0);

    // Owning every pet, a hatch is one AddPet: at or below the level a duplicate, above it a new listing.
    for (const char* n : {"Cat", "Dog", "Owl"})
        if (!Pet(n)->IsUnlocked()) Own(Pet(n), 3);
    // The three pets stand at level 3 by now, so the outcome doesn't depend on which one is
    // picked: level 2 stores a duplicate, and level 5 adds a fourth listing to the three.
    PetInventoryHandler* all = Inventory();
    int allDup = 0, allNew = 0;
    all->OnDublicatedPetAdded.AddListener([&](PetData*) { ++allDup; });
    all->OnNewPetAdded.AddListener([&](PetData*) { ++allNew; });
    all->OnPetEggHatched(2);
    EXPECT_EQ(allDup, 1);
    EXPECT_EQ(all->getInventory()->GetInventoryItems().size(), 1u);
    all->OnPetEggHatched(5);
    EXPECT_EQ(allNew, 1);
    EXPECT_EQ(all->UnlockedPets().size(), 4u);

    // Wired to the egg: hatching reaches the handler.
    engine::Random::InitState(3);
    Egg()->Hatch();
    // One more addition, of either kind, takes the sum from 2 to 3, so the check doesn't rely on
    // the level rolled.
    EXPECT_EQ(allDup + allNew, 3);
}

TEST_F(PetsTest, TheRosterFindsAPetByAssetNameFirstThenByItemNameInAnyLanguage) {
    PetsContainer* roster = Roster();
    EXPECT_EQ(roster->GetPet("Dog"), Pet("Dog"));
    EXPECT_EQ(roster->GetPet("Unknown"), nullptr);
    // Index 3 is one past the last of the three pets. It yields null and an error in the log that
    // names the roster.
    EXPECT_EQ(roster->GetPet(3), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Pets/Roster: no pet at index 3"));
    log.Clear();

    engine::GameLocalization::Current()->SelectLocale("fr");
    EXPECT_EQ(roster->GetPet("Chien"), Pet("Dog")) << "the shown name matches second";
    EXPECT_EQ(roster->GetPet("Owl"), Pet("Owl")) << "the asset name holds in every language";

    // Duplicates saved in English are found again in French.
    Own(Pet("Owl"), 2);
    Inventory()->AddPet(Pet("Owl"), 1);
    // A new handler has to load the duplicate from the save. The entry is kept under the item's
    // asset name, which doesn't change with the language.
    PetInventoryHandler* french = Inventory();
    ASSERT_EQ(french->getInventory()->GetInventoryItems().size(), 1u);
    EXPECT_EQ(french->getInventory()->GetInventoryItems()[0].Data.Get(), Pet("Owl")->GetItemData());
    EXPECT_EQ(Pet("Owl")->GetPriceName(), "gemmes");
}

TEST_F(PetsTest, SlotsOpenByDefaultByRequirementOrWaitToBeBought) {
    ActivePetSlotsContainer* slots = Slots();
    ActivePetSlot& open = slots->MainPetSlots()[0];
    ActivePetSlot& byLevel = slots->MainPetSlots()[1];
    ActivePetSlot& bought = slots->PurchasablePetSlots()[0];
    EXPECT_TRUE(open.IsUnlocked());
    EXPECT_EQ(open.GetActivePetIndex(), ActivePetSlot::kEmpty);
    EXPECT_EQ(PlayerPrefs::GetFloat("Slot0_VALUE"), -1);
    EXPECT_FALSE(byLevel.IsUnlocked());
    EXPECT_EQ(byLevel.GetActivePetIndex(), ActivePetSlot::kLocked);

    int opened = 0;
    byLevel.OnUnlocked.AddListener([&](ActivePetSlot* s) {
        EXPECT_EQ(s, &byLevel);
        ++opened;
    });
    playerLevel->Set(2);
    EXPECT_EQ(opened, 0);
    playerLevel->Set(3);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(byLevel.GetActivePetIndex(), ActivePetSlot::kEmpty);
    playerLevel->Set(4);
    EXPECT_EQ(opened, 1) << "it stops listening once open";

    gems->Set(100);
    EXPECT_FALSE(bought.IsUnlocked()) << "a purchasable slot waits for the selector";

    // Later loads keep open slots as they are, whatever pet they hold.
    open.SetActivePetIndex(2);
    // Calling OnEnable() by hand acts as a later load. It must neither empty the slot that is open
    // by default nor shut the one opened by level.
    slots->OnEnable();
    EXPECT_EQ(open.GetActivePetIndex(), 2);
    EXPECT_TRUE(byLevel.IsUnlocked());
}

// The level is already 5, above the 3 the slot asks for, when this test first fetches the slots,
// yet the slot stays shut until the number is set. Setting 5 again is enough, because Set()
// notifies its listeners even when the value is the same.
TEST_F(PetsTest, ARequirementMetAtLoadOpensTheSlotAtItsNumbersNextChange) {
    playerLevel->Set(5);
    ActivePetSlot& byLevel = Slots()->MainPetSlots()[1];
    EXPECT_FALSE(byLevel.IsUnlocked()) << "kept as designed: nothing checks at load";
    playerLevel->Set(5);
    EXPECT_TRUE(byLevel.IsUnlocked());
}

}  // namespace
