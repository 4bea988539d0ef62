// The pet shop and the pet selector on a small inline home: the shop's arrows, states and
// purchases (affordable and short), reopening on the last pet; the selector's empty roster,
// equipping, unequipping and replacing, the saved roster index with owned pets that are not the
// roster's first, a pet bought while it is up, buying a slot, a locked slot, and a second enable.

#include "engine/loc/GameLocalization.h"
#include "engine/text/Format.h"
#include "kit/ui/widgets/InfoPopup.h"
#include "meta/pets/PetScreen.h"
#include "meta/pets/PetSelector.h"
#include "tests/game/pets/PetsFixture.h"

namespace {

using petstest::PetsTest;

// Builds a small home screen from JSON text and drives the pet shop and the pet selector on it,
// then reads back texts, frames, gems and saved slot indices. The string helpers compose widgets,
// Open() nests them into one tree, adds the popup and fetches both screens, and the tests act
// through buttons or the screens' methods. Starting gems and owned pets are set before Open().
// Both screens work on the same roster and gems, and a pet bought through its data also reaches
// the selector's slots. Showing and hiding a group is followed by some frames where a later check
// needs the transition to be over.
std::string Rt(float x = 0, float y = 0) {
    return R"({"type": "UI.RectTransform", "anchoredPosition": [)" + engine::Format("{0}, {1}", x, y) + R"(], "sizeDelta": [80, 80]})";
}
// The rectangle comes first in the component list, and the separating comma is added only when
// there are more components, so an empty string still gives valid JSON. The children argument must
// be the text of a whole JSON array, brackets included.
std::string Widget(const std::string& name, const std::string& components, const std::string& children = "[]") {
    return R"({"name": ")" + name + R"(", "components": [)" + Rt() + (components.empty() ? "" : ", " + components) +
           R"(], "children": )" + children + "}";
}
std::string Text(const std::string& name) { return Widget(name, R"({"type": "UI.Text"})"); }
std::string Image(const std::string& name) { return Widget(name, R"({"type": "UI.Image"})"); }
// The path is the group's place under the UI root, and its last part becomes the name. For "Shop"
// rfind() finds no slash and returns npos, and npos + 1 wraps to 0, so the whole string is kept.
// The group lists itself as its one element and starts hidden, so a test has to show it first.
std::string Group(const std::string& path, const std::string& children) {
    const std::string name = path.substr(path.rfind('/') + 1);
    return Widget(name, R"({"type": "UI.UIElement", "startVisible": false}, {"type": "UI.UIElementGroup", "elements": [")" + path +
                            R"("], "startVisible": false})",
                  children);
}

class PetScreensTest : public PetsTest {
protected:
    PetScreensTest() {
        CopyGameData("resources/Widgets/InfoPopup.template.json");
        CopyGameData("resources/Audio/Click.asset.json");
        // The texts are written before the locale is selected below, so that the screens built
        // later show these strings. The tests compare against them word for word.
        rt.WriteData("loc/en.json", R"({"Pets": {"Cat": "Cat", "Dog": "Dog", "Owl": "Owl", "Gem": "gems", "Short": "You need more",
            "NoPets": "You have no pets to select from", "NotEnough": "You don't have enough {0}.", "SlotRequirement": "{0} {1}"},
            "Common": {"Ok": "OK", "Cancel": "Cancel"}, "KitWidgets": {"Ok": "OK", "Cancel": "Cancel"}})");
        engine::GameLocalization::Current()->SelectLocale("en");
    }
    // The component fields name their targets by path from the UI root, so the nesting built here
    // has to match those paths. Renaming or moving a widget means changing the strings that point
    // to it as well.
    void Open() {
        // One slot is enough here: the shop's pool has a flexible size and grows from it to one
        // slot per pet, three in this roster.
        std::string slot = Widget("Slot", R"({"type": "PetSlot", "portrait": "Shop/Row/Slot/Portrait", "background": "Shop/Row/Slot",
            "selectedFrame": "Shop/Row/Slot/Selected", "previewedFrame": "Shop/Row/Slot/Previewed", "purchaseContent": "Shop/Row/Slot/Price",
            "priceTXT": "Shop/Row/Slot/Price", "bgSelectedPreviewColor": "#FFD24A", "bgUnlockedColor": "#334455"}, {"type": "UI.Image"})",
                                  "[" + Image("Portrait") + "," + Image("Selected") + "," + Image("Previewed") + "," + Text("Price") + "]");
        // The motion doesn't play on enable, so when a test finds it playing, the shop has started
        // it for a price the player can pay.
        std::string shop = Group("Shop", "[" + Text("Name") + "," + Text("Desc") + "," + Text("Cost") + "," +
                                             Widget("Buy", R"({"type": "UI.Image"}, {"type": "NorvoKit.UI.QButton"}, {"type": "NorvoKit.ScaleToScaleMotion", "playOnEnable": false})") +
                                             "," + Image("Owned") + "," + Widget("Row", R"({"type": "UI.HorizontalLayoutGroup"})", "[" + slot + "]") + "]");
        std::string activeSlots;
        // The three widgets match the slots by position: A0 is open by default, A1 waits for the
        // player's level and A2 has to be bought.
        for (int k = 0; k < 3; ++k) {
            const std::string p = "Selector/Slots/A" + std::to_string(k);
            activeSlots += std::string(k ? "," : "") +
                           Widget("A" + std::to_string(k), R"({"type": "ActivePetSlotUI", "emptyContainer": ")" + p + R"(/Empty", "reqLockContainer": ")" + p +
                                                             R"(/Req", "purchaseLockContainer": ")" + p + R"(/Buy", "petImage": ")" + p +
                                                             R"(/Pet", "selectedFrame": ")" + p + R"(/Frame", "requirementTxt": ")" + p +
                                                             R"(/Req/Text", "costTxt": ")" + p + R"(/Buy/Text"})",
                                  "[" + Image("Empty") + "," + Widget("Req", "", "[" + Text("Text") + "]") + "," + Widget("Buy", "", "[" + Text("Text") + "]") +
                                      "," + Image("Pet") + "," + Image("Frame") + "]");
        }
        // The entries begin with a comma because they are joined on after the "None" widget, which
        // stays first in the array. That widget is the empty choice and has no portrait.
        std::string list;
        for (int k = 0; k < 3; ++k)
            list += "," + Widget("P" + std::to_string(k), R"({"type": "PetSelectorSlot", "portrait": "List/P)" + std::to_string(k) +
                                                            R"(/Portrait", "selectedFrame": "List/P)" + std::to_string(k) + R"(/Frame"})",
                                 "[" + Image("Portrait") + "," + Image("Frame") + "]");
        std::string selector = Group("Selector", "[" + Widget("Slots", R"({"type": "UI.HorizontalLayoutGroup"})", "[" + activeSlots + "]") + "]");
        std::string popup = Group("List", "[" + Widget("None", R"({"type": "PetSelectorSlot", "selectedFrame": "List/None/Frame"})", "[" + Image("Frame") + "]") +
                                              list + "," + Widget("Stats", "", "[" + Text("Name") + "," + Text("Desc") + "," + Text("Level") + "]") + "]");
        // Both screens sit on the root object, so switching ui off and on disables and enables the
        // two together.
        ui = Build(R"({"name": "UI", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"},
            {"type": "PetScreen", "petsContainer": "Pets/Roster", "screenUIEG": "Shop", "petNameTxt": "Shop/Name",
             "petDescriptionTxt": "Shop/Desc", "petCostTxt": "Shop/Cost", "purchaseBtn": "Shop/Buy", "selectedBtn": "Shop/Owned",
             "purchaseSTSMotion": "Shop/Buy", "petLayout": "Shop/Row", "insufficiencyMessage": {"table": "Pets", "key": "Short"},
             "petSlotsPool": {"pool": ["Shop/Row/Slot"], "poolHolder": "Shop/Row", "flexibleSize": true}},
            {"type": "PetSelector", "petsContainer": "Pets/Roster", "screenUIEG": "Selector", "shopUIEG": "Shop", "petsSelectorUIEG": "List",
             "petNameTxt": "List/Stats/Name", "petDescriptionTxt": "List/Stats/Desc", "petLevelTxt": "List/Stats/Level",
             "petUISlots": ["List/P0", "List/P1", "List/P2"], "activePetUISlots": ["Selector/Slots/A0", "Selector/Slots/A1", "Selector/Slots/A2"],
             "petStatsContainer": "List/Stats", "emptyPetSlot": "List/None"}],
          "children": [)" + shop + "," + selector + "," + popup + "]}");
        popupRoot = engine::Instantiate(engine::Resources::LoadTemplate("Widgets/InfoPopup"));
        rt.Frames(2);
        shopC = ui->GetComponent<PetScreen>();
        sel = ui->GetComponent<PetSelector>();
    }
    template <class T>
    T* In(const std::string& path) { return At<T>(ui, path); }
    // Reads the object's own flag and not its parents', so a widget inside a hidden group can
    // still count as active. Listed() relies on this when the list is closed.
    bool Active(const std::string& path) { return At<engine::Transform>(ui, path)->GetGameObject()->ActiveSelf(); }
    std::string PopupText() { return At<engine::Text>(popupRoot, "Window/Description")->text; }
    bool PopupShown() { return popupRoot->GetComponent<InfoPopup>()->uieg->IsVisible(); }
    // The frames after the press let the popup finish closing before the test goes on.
    void ClosePopup() {
        At<NorvoKit::UI::QButton>(popupRoot, "Window/Confirm")->Press();
        rt.Frames(30);
    }
    engine::Transform* First() { return In<engine::Transform>("Selector/Slots")->GetChild(0); }
    // Gives the roster index of the slot's pet, -1 for an open empty slot or -2 for a locked one.
    // The purchasable slot comes after the two main ones, at index 2.
    int Saved(int slot) { return Slots()->AllSlots()[static_cast<size_t>(slot)]->GetActivePetIndex(); }
    // Pairs list widget k with unlockedPets[k], so the two must keep the same order. The pet is
    // looked up only for an active widget, which matters when fewer than three pets are owned and
    // the vector is shorter than the row.
    std::vector<std::string> Listed() {
        std::vector<std::string> out;
        for (int k = 0; k < 3; ++k)
            if (Active("List/P" + std::to_string(k))) out.push_back(sel->unlockedPets[static_cast<size_t>(k)]->Name());
        return out;
    }

    engine::GameObject* ui = nullptr;
    engine::GameObject* popupRoot = nullptr;
    PetScreen* shopC = nullptr;
    PetSelector* sel = nullptr;
};

// The purse of 150 covers one pet at 100. Buying the owl leaves 50, which is then too little for
// the dog, so one test sees both outcomes.
TEST_F(PetScreensTest, TheShopBrowsesWithinTheRosterAndBuysOnlyWhatThePurseCovers) {
    gems->Set(150);
    Open();
    ASSERT_EQ(shopC->petSlots.size(), 3u);
    EXPECT_EQ(shopC->petSlots[0]->priceTXT->text, "100 <size=130%><sprite=\"gem\" index=0></size>");
    In<engine::UIElementGroup>("Shop")->Show();
    rt.Frames(30);
    EXPECT_EQ(shopC->selectedPetIndex, 0);
    EXPECT_EQ(In<engine::Text>("Shop/Name")->text, "Cat");
    EXPECT_EQ(In<engine::Text>("Shop/Cost")->text, "<size=125%><sprite=\"gem\" index=0></size> 100");
    EXPECT_TRUE(shopC->purchaseSTSMotion->IsPlaying()) << "affordable: the button pulses";
    shopC->DisplayPreviousPet();
    EXPECT_EQ(shopC->selectedPetIndex, 0) << "the first stays first";
    // Three steps forward from index 0 go to 1, then 2, and the third is held at 2, the end of the
    // roster.
    shopC->DisplayNextPet();
    shopC->DisplayNextPet();
    shopC->DisplayNextPet();
    EXPECT_EQ(shopC->selectedPetIndex, 2) << "the last stays last";
    EXPECT_TRUE(shopC->petSlots[2]->previewedFrame->ActiveSelf());
    EXPECT_FALSE(shopC->petSlots[0]->previewedFrame->ActiveSelf());

    // Buying the owl: the gems pay, the button gives way to the owned mark, the slot turns purchased.
    int bought = 0;
    Pet("Owl")->OnPurchased.AddListener([&](PetData*) { ++bought; });
    shopC->purchaseBtn->Press();
    EXPECT_EQ(bought, 1);
    EXPECT_EQ(gems->GetValue(), 50);
    EXPECT_TRUE(Pet("Owl")->IsUnlocked());
    EXPECT_FALSE(Active("Shop/Buy"));
    EXPECT_TRUE(Active("Shop/Owned"));
    EXPECT_EQ(shopC->petSlots[2]->curState, PetSlot::State::Purchased);
    // Unlocked on a shop slot means that the pet is still for sale: the dog isn't owned here, and
    // the owned owl reads Purchased.
    EXPECT_EQ(shopC->petSlots[1]->curState, PetSlot::State::Unlocked);
    EXPECT_FALSE(shopC->petSlots[2]->purchaseContent->ActiveSelf());

    // Short of gems: nothing changes, the popup ends with the price's name.
    shopC->DisplayPet(1);
    EXPECT_FALSE(shopC->purchaseSTSMotion->IsPlaying());
    // Called directly rather than through the button, so the purchase itself has to turn down a
    // price of 100 against 50 gems.
    shopC->PurchasePet(1);
    EXPECT_EQ(gems->GetValue(), 50);
    EXPECT_FALSE(Pet("Dog")->IsUnlocked());
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(PopupText(), "You need more gems.");
    ClosePopup();

    // Reopening shows the last browsed pet.
    In<engine::UIElementGroup>("Shop")->Hide();
    rt.Frames(30);
    In<engine::UIElementGroup>("Shop")->Show();
    rt.Frames(3);
    EXPECT_EQ(shopC->selectedPetIndex, 1);
    EXPECT_EQ(In<engine::Text>("Shop/Name")->text, "Dog");
}

TEST_F(PetScreensTest, WithNoPetATapOnASlotExplainsAndOpensTheShop) {
    Open();
    In<engine::UIElementGroup>("Selector")->Show();
    rt.Frames(20);
    // Slot 0 is open, so the tap gets past the lock, and what stops it is the empty list of owned
    // pets. The popup shows at once, while the change from selector to shop is checked after 30
    // frames.
    sel->SelectActivePetSlot(0);
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(PopupText(), "You have no pets to select from");
    rt.Frames(30);
    EXPECT_TRUE(In<engine::UIElementGroup>("Shop")->IsVisible());
    EXPECT_FALSE(In<engine::UIElementGroup>("Selector")->IsVisible());
}

// Without the cat, list positions and roster indices differ: the dog is 0 in the list and 1 in the
// roster, the owl 1 and 2. A mix-up of the two would save or show the wrong pet, which owning the
// roster's first pets would hide.
TEST_F(PetScreensTest, EquippingSavesTheRosterIndexEvenWhenTheOwnedPetsAreNotTheRostersFirst) {
    Own(Pet("Dog"));
    Own(Pet("Owl"), 3);
    Open();
    ASSERT_EQ(Names(sel->unlockedPets), (std::vector<std::string>{"Dog", "Owl"}));
    std::vector<std::string> journal;
    // The events carry the position in unlockedPets, not the roster index that is saved: equipping
    // the owl reports 1 while the slot stores 2. An empty slot reports -1.
    sel->OnPetEquipped.AddListener([&](int i) { journal.push_back("equip " + std::to_string(i)); });
    sel->OnPetUnEquipped.AddListener([&](int i) { journal.push_back("unequip " + std::to_string(i)); });

    // The open slot starts empty: the empty choice is selected and the stats hidden; Done keeps it empty.
    sel->SelectActivePetSlot(0);
    EXPECT_TRUE(In<engine::UIElementGroup>("List")->IsVisible());
    EXPECT_TRUE(Active("List/None/Frame"));
    EXPECT_FALSE(Active("List/Stats"));
    sel->Done();
    EXPECT_EQ(Saved(0), -1);

    // Choosing the owl (list position 1) saves its roster index, 2.
    sel->SelectActivePetSlot(0);
    In<PetSelectorSlot>("List/P1")->Select();
    EXPECT_TRUE(Active("List/Stats"));
    EXPECT_EQ(In<engine::Text>("List/Stats/Name")->text, "Owl");
    EXPECT_EQ(In<engine::Text>("List/Stats/Level")->text, "3");
    sel->Done();
    EXPECT_EQ(Saved(0), 2);
    EXPECT_EQ(Listed(), std::vector<std::string>{"Dog"}) << "an equipped pet leaves the list";
    EXPECT_EQ(In<engine::UiImage>("Selector/Slots/A0/Pet")->sprite, "OwlIcon");

    // Replacing it with the dog: the owl comes back to the list, unequip before equip.
    sel->SelectActivePetSlot(0);
    EXPECT_TRUE(Active("List/P1/Frame")) << "the slot's pet is preselected";
    In<PetSelectorSlot>("List/P0")->Select();
    sel->Done();
    EXPECT_EQ(Saved(0), 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"unequip -1", "equip 1", "unequip 1", "equip 0"}))
        << "Done on the empty choice unequips the empty slot, as written";
    EXPECT_EQ(Listed(), std::vector<std::string>{"Owl"});

    // A fresh enable reads the roster index back: the dog shows in the slot, not the owl.
    ui->SetActive(false);
    ui->SetActive(true);
    rt.Frames(1);
    EXPECT_EQ(Names(sel->unlockedPets), (std::vector<std::string>{"Dog", "Owl"})) << "rebuilt, not doubled";
    EXPECT_EQ(sel->activePetSlots.size(), 3u);
    // The saved value is 1. Read as a roster index it gives the dog, but read as a list position
    // it would give the owl, so the sprite tells the two apart.
    EXPECT_EQ(In<engine::UiImage>("Selector/Slots/A0/Pet")->sprite, "DogIcon");
    EXPECT_EQ(Listed(), std::vector<std::string>{"Owl"});

    // Unequipping through the empty choice.
    sel->SelectActivePetSlot(0);
    In<PetSelectorSlot>("List/None")->Select();
    sel->Done();
    EXPECT_EQ(Saved(0), -1);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Dog", "Owl"}));
    EXPECT_TRUE(Active("Selector/Slots/A0/Empty"));
}

TEST_F(PetScreensTest, ABoughtPetFillsTheFirstOpenEmptySlotAndSlotsOpenByLevelOrPrice) {
    gems->Set(40);
    Open();
    // A slot bought short of gems says what is missing.
    sel->PurchaseActivePetSlot(2);
    EXPECT_TRUE(PopupShown());
    // The placeholder is filled with the currency's own name, "Gems", and not with the localized
    // "gems" that ends the shop's message.
    EXPECT_EQ(PopupText(), "You don't have enough Gems.");
    EXPECT_EQ(gems->GetValue(), 40);
    EXPECT_EQ(Saved(2), -2);
    ClosePopup();
    gems->Set(120);
    // Locked slots show why, and take no press.
    EXPECT_TRUE(Active("Selector/Slots/A1/Req"));
    // The text is the number's name and the level it has to reach, put through the "{0} {1}"
    // format.
    EXPECT_EQ(In<engine::Text>("Selector/Slots/A1/Req/Text")->text, "PlayerLevel 3");
    EXPECT_TRUE(Active("Selector/Slots/A2/Buy"));
    EXPECT_EQ(In<engine::Text>("Selector/Slots/A2/Buy/Text")->text, "50");
    // Buying through the pet's data takes no gems. The purse is still 120 when the slot is bought
    // below, and 120 - 50 leaves the 70 checked there.
    Pet("Cat")->Purchase();
    EXPECT_EQ(Saved(0), 0) << "the new pet fills the open empty slot";
    EXPECT_EQ(Listed(), std::vector<std::string>{});
    sel->SelectActivePetSlot(1);
    EXPECT_FALSE(In<engine::UIElementGroup>("List")->IsVisible()) << "a locked slot takes no press";

    // The level slot opens with the player's level and moves in front; the bought slot costs 50 gems.
    playerLevel->Set(3);
    EXPECT_FALSE(Active("Selector/Slots/A1/Req"));
    EXPECT_EQ(Saved(1), -1);
    EXPECT_EQ(First(), In<engine::Transform>("Selector/Slots/A1"));
    sel->PurchaseActivePetSlot(2);
    EXPECT_EQ(gems->GetValue(), 70);
    EXPECT_EQ(Saved(2), -1);
    EXPECT_FALSE(Active("Selector/Slots/A2/Buy"));
    // The slot opened last goes to the front of the row, so A2 now stands before A1. This changes
    // the order on screen, not the slots' indices.
    EXPECT_EQ(First(), In<engine::Transform>("Selector/Slots/A2"));

    // Each new pet fills the next open empty slot.
    Pet("Dog")->Purchase();
    // The dog goes to slot 1 although A2 stands first on screen, because empty slots are filled by
    // index and not by their place in the row.
    EXPECT_EQ(Saved(1), 1);
    Pet("Owl")->Purchase();
    EXPECT_EQ(Saved(2), 2);
    EXPECT_EQ(Listed(), std::vector<std::string>{});
}

// The list is the screen's popup: the screen hiding with the list open closes it as Cancel does (the
// choice made in it is dropped, the slot keeps its pet); hiding the screen without the list open
// touches nothing.
TEST_F(PetScreensTest, TheScreenHidingClosesAnOpenListWithoutEquipping) {
    Own(Pet("Dog"));
    Own(Pet("Owl"));
    Open();
    auto* screen = In<engine::UIElementGroup>("Selector");
    auto* list = In<engine::UIElementGroup>("List");
    screen->Show();
    sel->SelectActivePetSlot(0);
    In<PetSelectorSlot>("List/P1")->Select();
    sel->Done();
    ASSERT_EQ(Saved(0), 2);

    sel->SelectActivePetSlot(0);
    // The dog is chosen but Done() isn't called, so the choice exists only in the open list when
    // the screen hides.
    In<PetSelectorSlot>("List/P0")->Select();
    ASSERT_TRUE(list->IsVisible());
    screen->Hide();
    // No frame runs after Hide(), so the list has to close within that same call.
    EXPECT_FALSE(list->IsVisible());
    EXPECT_EQ(Saved(0), 2) << "nothing equipped: the owl stays";
    EXPECT_FALSE(Active("List/P0/Frame")) << "the choice is dropped";
    EXPECT_EQ(Listed(), std::vector<std::string>{"Dog"});

    // The same show and hide with the list closed, so the handling of a hiding screen must leave
    // the slot's pet alone here too.
    screen->Show();
    screen->Hide();
    EXPECT_FALSE(list->IsVisible());
    EXPECT_EQ(Saved(0), 2);
}

}  // namespace
