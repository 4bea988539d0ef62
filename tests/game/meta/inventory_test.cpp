// The inventory: its keys round-trip, a shorter list leaves the old keys unread, an entry naming
// no listed item is dropped, and entries survive a change of the player's language.

#include "engine/loc/GameLocalization.h"
#include "engine/prefs/PlayerPrefs.h"
#include "meta/items/Inventory.h"
#include "tests/game/meta/MetaFixture.h"

namespace {

using engine::PlayerPrefs;

// Fixture with two items, their names in English and French, and an emptied preference store. The
// order of `list` matters: the tests take index 0 as Cat and index 1 as Dog.
class InventoryTest : public MetaFixture {
protected:
    InventoryTest() {
        PlayerPrefs::DeleteAll();
        rt.WriteData("loc/en.json", R"({"Pets": {"Cat": "Cat", "Dog": "Dog"}})");
        rt.WriteData("loc/fr.json", R"({"Pets": {"Cat": "Chat", "Dog": "Chien"}})");
        // The asset name doubles as the key in the Pets table, so Dog reads "Dog" in English and
        // "Chien" in French while its asset name stays the same.
        for (const char* n : {"Cat", "Dog"})
            rt.WriteResource(std::string("Test/") + n + ".asset.json",
                             R"({"type": "ItemData", "itemNameLoc": {"table": "Pets", "key": ")" + std::string(n) + R"("}, "isLevelBased": true})");
        list = {engine::Handle<ItemData>(engine::Resources::Load<ItemData>("Test/Cat")),
                engine::Handle<ItemData>(engine::Resources::Load<ItemData>("Test/Dog"))};
    }
    std::vector<engine::Handle<ItemData>> list;
};

TEST_F(InventoryTest, EntriesRoundTripUnderTheirKeysAndAShorterListLeavesTheRestUnread) {
    {
        // The inner scope ends this inventory before `again` is built, so the entries found there
        // must come from the saved keys.
        Inventory pets("P", list);
        int added = 0;
        pets.onItemAdded.AddListener([&](const InventoryItem&) { ++added; });
        pets.AddItem("Cat", list[0].Get(), 2);
        pets.AddItem("Dog", list[1].Get(), 1);
        // A second Cat becomes an entry of its own instead of raising the first one's level: the
        // levels saved are 2, 1 and 5.
        pets.AddItem("Cat", list[0].Get(), 5);
        EXPECT_EQ(added, 3);
        EXPECT_TRUE(pets.HasDuplicates("Cat"));
    }
    EXPECT_EQ(PlayerPrefs::GetInt("P_Count"), 3);
    EXPECT_EQ(PlayerPrefs::GetString("P1_ID"), "Dog");
    EXPECT_EQ(PlayerPrefs::GetInt("P2_Level"), 5);

    Inventory again("P", list);
    ASSERT_EQ(again.GetInventoryItems().size(), 3u);
    EXPECT_EQ(again.GetInventoryItems()[2].Level, 5);
    EXPECT_EQ(again.GetInventoryItems()[1].Data.Get(), list[1].Get());
    // Cat 2, Dog 1, Cat 5 becomes Dog 1, Cat 5, saved at indices 0 and 1. Only the count marks
    // where the list ends, so what lingers at index 2 is not read again.
    again.RemoveItem(0);
    EXPECT_EQ(PlayerPrefs::GetInt("P_Count"), 2);
    EXPECT_EQ(PlayerPrefs::GetString("P2_ID"), "Cat") << "the third entry's keys stay in the store";
    Inventory shorter("P", list);
    EXPECT_EQ(shorter.GetInventoryItems().size(), 2u);
    shorter.RemoveItem(7);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Inventory P: no entry at index 7."));
    log.Clear();
}

TEST_F(InventoryTest, AnUnknownEntryIsDroppedAndALanguageChangeKeepsEveryEntry) {
    PlayerPrefs::SetInt("Q_Count", 2);
    // No item in `list` is called Dragon. Dropping it moves Dog from saved index 1 to position 0.
    PlayerPrefs::SetString("Q0_ID", "Dragon");
    PlayerPrefs::SetString("Q1_ID", "Dog");
    PlayerPrefs::SetInt("Q1_Level", 3);
    Inventory q("Q", list);
    ASSERT_EQ(q.GetInventoryItems().size(), 1u);
    EXPECT_EQ(q.GetInventoryItems()[0].Id, "Dog");

    // Stored by the item's asset name, not its shown (localized) name.
    EXPECT_EQ(Inventory::IdOf(list[1].Get()), "Dog");
    engine::GameLocalization::Current()->SelectLocale("fr");
    EXPECT_EQ(list[1]->GetItemName(), "Chien");
    // Dog is now shown as "Chien" but saved as "Dog". A lookup by shown name would find nothing
    // here and lose the entry.
    Inventory inFrench("Q", list);
    EXPECT_EQ(inFrench.GetInventoryItems().size(), 1u) << "the entry is found in French too";
}

}  // namespace
