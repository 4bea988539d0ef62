/*
 * Writes a small pet roster as JSON assets into the test runtime and hands tests typed access to
 * it. The assets refer to each other by resource path, so the strings written by WritePet and
 * WriteRoster have to agree with those the loading helpers build. PetsTest clears the preferences,
 * writes the roster and only then loads the gem and player level numbers. Tests change pets
 * through Own and the shared numbers, and build the inventory object when they need it.
 */
#pragma once
// A small pet roster written inline: three pets (Cat, Dog, Owl) each with an owned flag, a level
// link, an item named after it and a gem price; an egg; two slots (one open by default, one that
// opens at a player level) and one bought with gems. Helpers build the home's pet inventory.

#include <string>

#include "engine/data/Resources.h"
#include "engine/prefs/PlayerPrefs.h"
#include "meta/pets/PetData.h"
#include "meta/pets/PetInventoryHandler.h"
#include "tests/game/meta/MetaFixture.h"

namespace petstest {

// A pet under Pets/<n>/ priced in test gems ("Test/Gems"); `inLevel` and `model` name its templates.
inline void WritePet(test::TestRuntime& rt, const std::string& n, int price = 100, const std::string& inLevel = "Pets/InLevel",
                     const std::string& model = "Pets/Model") {
    // The parts of a pet share one folder and differ by file name: Cat gives Pets/Cat/CatItem,
    // Pets/Cat/Unlocked and Pets/Cat/Cat. The ids carry the pet's name too, as in Cat_Level, so
    // the pets' numbers stay apart.
    const std::string d = "Pets/" + n + "/";
    rt.WriteResource(d + n + "Item.asset.json", R"({"type": "ItemData", "itemIcon": ")" + n + R"(Icon", "isLevelBased": true,
        "itemName": ")" + n + R"(", "itemNameLoc": {"table": "Pets", "key": ")" + n + R"("}, "itemDescription": "A )" + n + R"("})");
    rt.WriteResource(d + "Unlocked.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "id": ")" + n + R"(_Unlocked"})");
    rt.WriteResource(d + "Level.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "id": ")" + n + R"(_Level", "defaultValue": 1})");
    rt.WriteResource(d + "Exp.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "id": ")" + n + R"(_Exp"})");
    rt.WriteResource(d + "Link.asset.json", R"({"type": "ScriptableFloatsEquationLink", "level": ")" + d + R"(Level",
        "experience": ")" + d + R"(Exp", "moveRemainderToNextLvl": true,
        "linkingEquation": {"startValue": 10, "direction": "Increasing", "coefficient": 5, "power": 1}})");
    // Ties the parts together by path. The price names the number it is paid in, Test/Gems, so a
    // test gives the player money by setting that number.
    rt.WriteResource(d + n + ".asset.json", R"({"type": "PetData", "itemData": ")" + d + n + R"(Item", "levelCap": 10,
        "pointsToLevelEquationLink": ")" + d + R"(Link", "unlockedSF": ")" + d + R"(Unlocked",
        "price": {"type": "Test/Gems", "amount": )" + std::to_string(price) + R"(},
        "priceName": {"table": "Pets", "key": "Gem"}, "mainMenuTemplate": ")" + model + R"(", "inLevelTemplate": ")" + inLevel + R"("})");
}

// The roster Cat, Dog, Owl with its slots and egg, the gems and player level numbers under Test/.
inline void WriteRoster(test::TestRuntime& rt) {
    // The keys match the names WritePet puts into each item, and the French words differ from the
    // English ones, so a change of language can be seen.
    rt.WriteData("loc/en.json", R"({"Pets": {"Cat": "Cat", "Dog": "Dog", "Owl": "Owl", "Gem": "gems"}})");
    rt.WriteData("loc/fr.json", R"({"Pets": {"Cat": "Chat", "Dog": "Chien", "Owl": "Hibou", "Gem": "gemmes"}})");
    rt.WriteResource("Test/Gems.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "id": "TestGems"})");
    rt.WriteResource("Test/PlayerLevel.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "id": "TestPlayerLevel", "defaultValue": 1})");
    rt.WriteResource("Pets/Model.template.json", R"({"root": {"name": "PetModel"}})");
    rt.WriteResource("Pets/InLevel.template.json", R"({"root": {"name": "PetInLevel"}})");
    for (const char* n : {"Cat", "Dog", "Owl"}) WritePet(rt, n);
    // The default lies below zero, which is why these numbers also allow negative values.
    for (const char* n : {"Slot0", "Slot1", "Slot2"})
        rt.WriteResource(std::string("Pets/") + n + ".asset.json", R"({"type": "NorvoKit.ScriptableFloat", "defaultValue": -2, "allowNegativeValues": true})");
    // The slots cover three ways to open. Slot0 is open from the start; Slot1 asks for player
    // level 3 while that number defaults to 1, so it begins closed; Slot2 costs 50 gems.
    rt.WriteResource("Pets/Slots.asset.json", R"({"type": "ActivePetSlotsContainer",
      "mainActivePetSlots": [
        {"unlockedByDefault": true, "activePetIndexSF": "Pets/Slot0"},
        {"slotRequirement": {"type": "Test/PlayerLevel", "amount": 3}, "activePetIndexSF": "Pets/Slot1"}],
      "purchasableActivePetSlots": [
        {"purchasable": true, "slotRequirement": {"type": "Test/Gems", "amount": 50}, "activePetIndexSF": "Pets/Slot2"}]})");
    // The chances add up to 100, so they can be read as percentages: 60, 30 and 10 for levels 1 to
    // 3.
    rt.WriteResource("Pets/Egg.asset.json", R"({"type": "PetEggData", "petLevelChances": [
        {"level": 1, "chance": 60}, {"level": 2, "chance": 30}, {"level": 3, "chance": 10}]})");
    rt.WriteResource("Pets/Eggs.asset.json", R"({"type": "PetEggsContainer", "eggs": ["Pets/Egg"]})");
    rt.WriteResource("Pets/Roster.asset.json", R"({"type": "PetsContainer", "pets": ["Pets/Cat/Cat", "Pets/Dog/Dog", "Pets/Owl/Owl"],
        "activePetSlotsContainer": "Pets/Slots"})");
}

inline PetData* PetNamed(const std::string& n) { return engine::Resources::Load<PetData>("Pets/" + n + "/" + n); }
inline int Level(PetData* p) { return static_cast<int>(p->EvolutionLevelSF()->GetValue()); }
// Sets the owned flag and the level directly, with no price paid and no egg opened.
inline void Own(PetData* p, int level = 1) {
    p->GetUnlockedSF()->Set(1);
    p->EvolutionLevelSF()->Set(static_cast<float>(level));
}

class PetsTest : public MetaFixture {
protected:
    PetsTest() {
        // Clears values saved by an earlier test before anything is loaded, so the numbers start
        // from their defaults.
        engine::PlayerPrefs::DeleteAll();
        WriteRoster(rt);
        gems = engine::Resources::Load<NorvoKit::ScriptableFloat>("Test/Gems");
        playerLevel = engine::Resources::Load<NorvoKit::ScriptableFloat>("Test/PlayerLevel");
    }

    PetsContainer* Roster() { return engine::Resources::Load<PetsContainer>("Pets/Roster"); }
    PetData* Pet(const std::string& n) { return PetNamed(n); }
    PetEggData* Egg() { return engine::Resources::Load<PetEggData>("Pets/Egg"); }
    ActivePetSlotsContainer* Slots() { return engine::Resources::Load<ActivePetSlotsContainer>("Pets/Slots"); }
    // Inside the class this name hides the free function, so the call is qualified; without the
    // namespace it would call itself without end. The same goes for Own.
    static int Level(PetData* p) { return petstest::Level(p); }
    static void Own(PetData* p, int level = 1) { petstest::Own(p, level); }
    // The extra text is pasted right after the last property, so it must begin with a comma, as
    // in: , "name": 1.
    PetInventoryHandler* Inventory(const std::string& extra = "") {
        return Build(R"({"name": "PetInventory", "components": [{"type": "PetInventoryHandler", "inventoryID": "Pets",
            "petsContainer": "Pets/Roster", "petEggsContainer": "Pets/Eggs")" + extra + "}]}")
            ->GetComponent<PetInventoryHandler>();
    }
    static std::vector<std::string> Names(const std::vector<engine::Handle<PetData>>& list) {
        std::vector<std::string> out;
        // An empty handle is listed as "null" instead of being skipped, so positions in the result
        // match those in the list.
        for (const auto& h : list) out.push_back(h.Get() ? h->Name() : "null");
        return out;
    }

    NorvoKit::ScriptableFloat* gems = nullptr;
    NorvoKit::ScriptableFloat* playerLevel = nullptr;
};

}  // namespace petstest
