// The hero screen on a small home: slot states, previewing and its refusals, the ends, buying
// with medals and gems, the podium's models, the direction from another screen, the marker on
// the hero cell and the drag that turns the model.

#include "combat/hero/PlayableCharactersContainer.h"
#include "engine/core/World.h"
#include "meta/home/CharacterRotator.h"
#include "meta/home/CharacterSelectionScreen.h"
#include "meta/home/HomeCharacterController.h"
#include "meta/home/HomeScreenCharacter.h"
#include "meta/presentation/NoteSystem.h"
#include "tests/game/meta/MetaFixture.h"

namespace {

using State = CharacterSlot::State;

// Four heroes: A owned; B 100 medals or 50 gems; C 200 medals; D sold for 80 gems only.
class HeroScreenTest : public MetaFixture {
protected:
    // Writes the assets that the home built by Place refers to by path, so they exist before it is
    // built. The roster keeps the order A, B, C, D, which makes the hero indices in the tests 0 to
    // 3.
    HeroScreenTest() {
        Number("Selected", 0);
        // Needs negative values because -1 is its resting state: the screen puts it back to -1
        // after reading it.
        Number("Directed", -1, R"("allowNegativeValues": true)");
        medals = Number("Medals", 0);
        gems = Number("Gems", 0);
        // One template serves all four heroes, so the tests tell models apart by object pointer
        // and displayed index, not by their content.
        rt.WriteResource("Test/Model.template.json", R"({"root": {"name": "Model", "components": [{"type": "HomeScreenCharacter"}]}})");
        const char* names[] = {"A", "B", "C", "D"};
        const int medalPrices[] = {0, 100, 200, 0};
        const int gemPrices[] = {0, 50, 0, 80};
        std::string roster;
        // A price of 0 means that the hero is not sold in that currency: C has no gem price and D
        // no medal price.
        for (int i = 0; i < 4; ++i) {
            const std::string n = names[i];
            Number(n + "Unlocked", i == 0 ? 1 : 0);
            rt.WriteResource("Test/" + n + ".asset.json",
                             R"({"type": "PlayableCharacter", "unlockedSF": "Test/)" + n + R"(Unlocked", "characterSelectionGO": "Test/Model",
                "heroMedalsPrice": {"type": "Test/Medals", "amount": )" + std::to_string(medalPrices[i]) +
                                 R"(}, "gemsPrice": {"type": "Test/Gems", "amount": )" + std::to_string(gemPrices[i]) + "}}");
            roster += std::string(i ? ", " : "") + "\"Test/" + n + "\"";
        }
        rt.WriteResource("Test/Roster.asset.json",
                         R"({"type": "PlayableCharactersContainer", "characters": [)" + roster + R"(], "selectedCharacterSF": "Test/Selected"})");
    }
    // Tests that must act between the building and the first frames, such as adding a listener,
    // call Place directly and run the frames themselves.
    void Open() {
        Place();
        rt.Frames(3);  // the slots are bound, then the direction is read
    }
    // Builds the whole home and points root, screen and podium at the new objects. A second call
    // overwrites those pointers, so a test that places several homes must destroy the current root
    // first.
    void Place() {
        std::string slots, slotPaths;
        for (int i = 0; i < 4; ++i) {
            // The slot's own object is its background, and its Buy child is both the purchase
            // content and the price text. Reading Screen/Slot1/Buy therefore answers both whether
            // the price is shown and what it says.
            const std::string p = "Screen/Slot" + std::to_string(i);
            slots += std::string(i ? ", " : "") + R"({"name": "Slot)" + std::to_string(i) +
                     R"(", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}, {"type": "CharacterSlot", "background": ")" + p +
                     R"(", "portrait": ")" + p + R"(/Portrait", "selectedFrame": ")" + p + R"(/Frame", "previewedFrame": ")" + p +
                     R"(/Preview", "selectedCheckMark": ")" + p + R"(/Check", "purchaseContent": ")" + p + R"(/Buy", "lockedContent": ")" + p +
                     R"(/Lock", "priceTXT": ")" + p + R"(/Buy", "bgUnlockedColor": [0, 0, 1, 1], "bgSelectedPreviewColor": [1, 1, 0, 1]}],
                "children": [{"name": "Portrait", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}]},
                  {"name": "Frame"}, {"name": "Preview"}, {"name": "Check"}, {"name": "Lock"},
                  {"name": "Buy", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]}]})";
            slotPaths += std::string(i ? ", " : "") + "\"Screen/Slot" + std::to_string(i) + "\"";
        }
        // The Screen object carries the panel, the podium controller and the selection screen, so
        // the path "Screen" resolves to all three. NoMedals and Screen start hidden and Marker
        // inactive, so a test that finds one of them showing knows that something switched it on.
        root = Build(R"({"name": "Home", "children": [
          {"name": "Spawn"},
          {"name": "NoteUI", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"}, {"type": "UI.UIElement"},
            {"type": "UI.UIElementGroup", "elements": ["NoteUI"]}], "children": [{"name": "Text", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]}]},
          {"name": "Notes", "components": [{"type": "NoteSystem", "uieg": "NoteUI", "noteTxt": "NoteUI/Text"}]},
          {"name": "NoMedals", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"}, {"type": "UI.UIElement", "startVisible": false},
            {"type": "UI.UIElementGroup", "elements": ["NoMedals"], "startVisible": false}]},
          {"name": "Marker", "active": false},
          {"name": "Purchase", "children": [
            {"name": "Medals", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}, {"type": "NorvoKit.ScaleToScaleMotion", "playOnEnable": false}]},
            {"name": "Gems", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}, {"type": "NorvoKit.ScaleToScaleMotion", "playOnEnable": false}]}]},
          {"name": "Screen", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"}, {"type": "UI.UIElement", "startVisible": false},
            {"type": "UI.UIElementGroup", "elements": ["Screen"], "startVisible": false},
            {"type": "HomeCharacterController", "charactersContainer": "Test/Roster", "notEnoughMedalsUIEG": "NoMedals", "spawnPoint": "Spawn"},
            {"type": "CharacterSelectionScreen", "myUIEG": "Screen", "charactersContainer": "Test/Roster", "directedCharacterSF": "Test/Directed",
             "homeCharacterController": "Screen", "characterSlots": [)" + slotPaths + R"(], "lockedCharacterMsg": {"table": "T", "key": "HeroLocked"},
             "purchaseContainerGO": "Purchase", "heroMedalsPurchaseSTSMotion": "Purchase/Medals", "gemsPurchaseSTSMotion": "Purchase/Gems",
             "heroMedalsPurchaseCostTXT": "Purchase/Medals", "gemsPurchaseCostTXT": "Purchase/Gems",
             "heroMedalSF": "Test/Medals", "gemsSF": "Test/Gems", "btnHighlighter": "Marker"}],
           "children": [)" + slots + R"(]}]})");
        screen = At<CharacterSelectionScreen>(root, "Screen");
        podium = At<HomeCharacterController>(root, "Screen");
    }
    // The tests rely on this load giving the same asset that the screen uses: a listener added
    // through Roster() has to hear a purchase made by the screen.
    static PlayableCharactersContainer* Roster() { return engine::Resources::Load<PlayableCharactersContainer>("Test/Roster"); }
    static NorvoKit::ScriptableFloat* SF(const std::string& n) { return engine::Resources::Load<NorvoKit::ScriptableFloat>("Test/" + n); }
    std::vector<State> States() {
        std::vector<State> out;
        for (auto& s : screen->characterSlots) out.push_back(s->GetSlotStat());
        return out;
    }
    bool On(const std::string& path) { return At<engine::Transform>(root, path)->GetGameObject()->ActiveSelf(); }
    std::string Note() { return NoteSystem::Instance->noteTxt->text; }

    // The two wallets are set in the constructor and can be used before Open; root, screen and
    // podium stay null until Place has run.
    NorvoKit::ScriptableFloat* medals = nullptr;
    NorvoKit::ScriptableFloat* gems = nullptr;
    engine::GameObject* root = nullptr;
    CharacterSelectionScreen* screen = nullptr;
    HomeCharacterController* podium = nullptr;
};

// The rule behind the table: the selected hero is Selected, other owned ones are Purchased, the
// first hero not owned is Unlocked and those not owned after it are Locked. With A and C owned and
// A selected, B is Unlocked and D is Locked although C before it is owned.
TEST_F(HeroScreenTest, SlotStatesFollowOwnershipAndTheSelection) {
    struct Case {
        int selected;
        std::vector<int> owned;
        std::vector<State> states;
    } cases[] = {{0, {0, 2}, {State::Selected, State::Unlocked, State::Purchased, State::Locked}},
                 {2, {0, 2}, {State::Purchased, State::Unlocked, State::Selected, State::Locked}},
                 {1, {0, 1, 2, 3}, {State::Purchased, State::Selected, State::Purchased, State::Purchased}},
                 {0, {0}, {State::Selected, State::Unlocked, State::Locked, State::Locked}}};
    Open();
    for (const Case& c : cases) {
        // Writes all four flags each round, because the cases share one screen: the third case
        // owns every hero and the fourth has to take B, C and D away again.
        for (int i = 0; i < 4; ++i)
            SF(std::string(1, static_cast<char>('A' + i)) + "Unlocked")->Set(std::count(c.owned.begin(), c.owned.end(), i) ? 1 : 0);
        SF("Selected")->Set(static_cast<float>(c.selected));
        screen->UpdateStates();
        EXPECT_EQ(States(), c.states) << "selected " << c.selected;
    }
    // The looks of the last case.
    EXPECT_TRUE(On("Screen/Slot0/Frame"));
    EXPECT_TRUE(On("Screen/Slot0/Check"));
    // B is the first hero not owned in the last case, so its slot shows a price without a lock,
    // while C behind it shows the lock and a blackened portrait.
    EXPECT_TRUE(On("Screen/Slot1/Buy"));
    EXPECT_FALSE(On("Screen/Slot1/Lock"));
    EXPECT_TRUE(On("Screen/Slot2/Lock"));
    EXPECT_EQ(At<engine::UiImage>(root, "Screen/Slot2/Portrait")->color, engine::Color::Black());
    // B costs 100 medals or 50 gems, and the slot shows the medal price when there are both.
    EXPECT_EQ(At<engine::Text>(root, "Screen/Slot1/Buy")->text, R"(100 <size=130%><sprite="hero medal" index=0></size>)");
    EXPECT_EQ(At<engine::Text>(root, "Screen/Slot3/Buy")->text, R"(80 <size=130%><sprite="Gem" index=0></size>)")
        << "a hero sold for gems only shows its gem price";
}

TEST_F(HeroScreenTest, PreviewingSelectsOwnedHeroesRefusesLockedOnesAndStopsAtTheEnds) {
    // With A and C owned, B is the first hero not owned and can be previewed, while D stays
    // Locked. The test needs one hero of each kind.
    SF("CUnlocked")->Set(1);
    Open();
    screen->UpdateStates();
    screen->DisplayCharacter(2);
    EXPECT_EQ(Roster()->GetSelectedCharacterIndex(), 2) << "previewing an owned hero selects it";
    EXPECT_EQ(podium->GetDisplayedCharacterIndex(), 2);
    // This is bgSelectedPreviewColor from Place: C is selected and previewed at the same time.
    EXPECT_EQ(At<engine::UiImage>(root, "Screen/Slot2")->color, (engine::Color{1, 1, 0, 1}));

    screen->DisplayCharacter(1);  // Unlocked: shown, not selected
    EXPECT_EQ(Roster()->GetSelectedCharacterIndex(), 2);
    EXPECT_EQ(screen->displayedCharacterIndex, 1);
    EXPECT_TRUE(On("Purchase")) << "the purchase buttons for a hero not owned";
    // C is still selected, but the preview has moved to B, so its background falls back to
    // bgUnlockedColor.
    EXPECT_EQ(At<engine::UiImage>(root, "Screen/Slot2")->color, (engine::Color{0, 0, 1, 1}));
    // Passes -1 instead of an index while B is displayed; the selection has to stay on C.
    screen->SelectCharacter(-1);
    EXPECT_EQ(Roster()->GetSelectedCharacterIndex(), 2) << "a hero not owned cannot be selected";

    // The refusal leaves the displayed index on B and puts up a note, whose text here is the key
    // of lockedCharacterMsg.
    screen->DisplayCharacter(3);  // Locked
    EXPECT_EQ(screen->displayedCharacterIndex, 1);
    EXPECT_EQ(Note(), "HeroLocked");

    screen->DisplayCharacter(0);
    // At index 0 the step back stays put instead of wrapping round to D.
    screen->DisplayPreviousCharacter();
    EXPECT_EQ(screen->displayedCharacterIndex, 0) << "the first hero again";
    screen->DisplayNextCharacter();
    EXPECT_EQ(screen->displayedCharacterIndex, 1);
}

TEST_F(HeroScreenTest, BuyingPaysUnlocksAndSelectsAndAShortageOrAMissingPriceChangesNothing) {
    Open();
    screen->UpdateStates();
    // The wallet holds 0 medals against a price of 100, so the panel opens and B stays locked.
    screen->PurchaseCharacterWithHeroMedals(1);
    EXPECT_FALSE(Roster()->GetCharacter(1)->IsUnlocked());
    EXPECT_TRUE(At<engine::UIElementGroup>(root, "NoMedals")->IsVisible()) << "the not-enough-medals panel";

    // 40 gems are below B's price of 50; the balance must stay whole, not be partly spent.
    gems->Set(40);
    screen->PurchaseCharacterWithGems(1);
    EXPECT_FALSE(Roster()->GetCharacter(1)->IsUnlocked());
    EXPECT_EQ(gems->GetValue(), 40);

    medals->Set(150);
    int unlocked = 0;
    // Counts the event as well as the state, so an unlock announced twice would fail although the
    // hero ends up owned.
    Roster()->GetCharacter(1)->OnUnlocked.AddListener([&](UpgradableItemData*) { ++unlocked; });
    screen->PurchaseCharacterWithHeroMedals(1);
    EXPECT_TRUE(Roster()->GetCharacter(1)->IsUnlocked());
    EXPECT_EQ(unlocked, 1);
    // 150 medals less the price of 100.
    EXPECT_EQ(medals->GetValue(), 50);
    EXPECT_EQ(Roster()->GetSelectedCharacterIndex(), 1);
    // No UpdateStates call comes between the purchase and these checks, so buying has to refresh
    // the slots itself. With A and B owned, C becomes the first hero not owned.
    EXPECT_EQ(States()[1], State::Selected);
    EXPECT_EQ(States()[2], State::Unlocked) << "the next hero is buyable now";

    // Hero 3 has no medal price: the medal route never gives it away.
    SF("CUnlocked")->Set(1);
    // C was marked owned directly on its asset, so the slots are recomputed here to make D the
    // next hero on sale.
    screen->UpdateStates();
    // The wallet holds 50 and D's medal price is 0. A bare comparison of 50 with 0 would let the
    // purchase through, so a zero price has to be refused as not for sale.
    screen->PurchaseCharacterWithHeroMedals(3);
    EXPECT_FALSE(Roster()->GetCharacter(3)->IsUnlocked());
    EXPECT_EQ(medals->GetValue(), 50);
    EXPECT_FALSE(On("Purchase/Medals")) << "no medal button for it";
    EXPECT_TRUE(On("Purchase/Gems"));
    gems->Set(100);
    // Passes -1 after hero 3 was the last one named, and it is D that gets bought: 100 - 80 leaves
    // 20 gems.
    screen->PurchaseCharacterWithGems(-1);
    EXPECT_TRUE(Roster()->GetCharacter(3)->IsUnlocked());
    EXPECT_EQ(gems->GetValue(), 20);
}

TEST_F(HeroScreenTest, ThePodiumMakesEachModelOnceAndTheHiddenScreenPutsTheSelectedHeroBack) {
    // Makes A, B and C owned, so D is the first hero not owned and may be previewed further down.
    for (const char* h : {"BUnlocked", "CUnlocked"}) SF(h)->Set(1);
    Open();
    // The pointer is kept so that a later visit to the same hero can be told from a newly made
    // copy.
    engine::GameObject* first = podium->displayedCharacter.Get();
    ASSERT_NE(first, nullptr) << "the selected hero stands there from the start";
    EXPECT_EQ(first->GetTransform()->Parent(), At<engine::Transform>(root, "Spawn"));
    screen->DisplayCharacter(2);
    engine::GameObject* second = podium->displayedCharacter.Get();
    EXPECT_FALSE(first->ActiveSelf());
    screen->DisplayCharacter(0);
    EXPECT_EQ(podium->displayedCharacter.Get(), first) << "shown again, not made again";
    screen->DisplayCharacter(2);
    EXPECT_EQ(podium->displayedCharacter.Get(), second);
    // Only heroes 0 and 2 have been shown so far; B is owned too but gets no model until it is
    // displayed.
    EXPECT_EQ(podium->loadedCharacters.size(), 2u);

    // Preview a hero not owned, then leave the screen: the selected one stands there again.
    At<engine::UIElementGroup>(root, "Screen")->Show(true);
    screen->DisplayCharacter(3);  // D: the first hero not owned
    EXPECT_EQ(podium->GetDisplayedCharacterIndex(), 3);
    // The panel starts hidden, so it had to be shown before this hide could count as leaving.
    // Hiding moves the podium from the previewed D back to hero 2, selected earlier by displaying
    // it, and reuses his model.
    At<engine::UIElementGroup>(root, "Screen")->Hide(true);
    EXPECT_EQ(podium->GetDisplayedCharacterIndex(), 2);
    EXPECT_EQ(podium->displayedCharacter.Get(), second);
}

// 3 opens on D, and 2.5 loses its fraction and opens on C. Neither is owned here, so a direction
// reaches heroes that DisplayCharacter would refuse as locked. The values 1, 0 and -1 open nothing
// and leave the displayed index at -1.
TEST_F(HeroScreenTest, TheDirectedValueOpensOnItsHeroOnceOrIsOnlyReset) {
    struct Case {
        float directed;
        int displayed;
        bool raised;
    } cases[] = {{3, 3, true}, {2.5f, 2, true}, {1, -1, false}, {0, -1, false}, {-1, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directed);
        SF("Directed")->Set(c.directed);
        // Place is used instead of Open because the listener can be added only once the screen
        // exists, yet must be there before the frames in which the direction is read.
        Place();
        int raised = 0;
        screen->OnCharacterDirected.AddListener([&] { ++raised; });
        rt.Frames(3);
        EXPECT_EQ(screen->displayedCharacterIndex, c.displayed);
        EXPECT_EQ(raised, c.raised ? 1 : 0);
        // The value is reset in every case, including those that open nothing, so an old direction
        // does not act on the next visit.
        EXPECT_EQ(SF("Directed")->GetValue(), -1);
        // The home is destroyed before the next round, or two screens would read the same Directed
        // value.
        engine::World::Current()->Destroy(root);
        rt.Frames(1);
    }
}

TEST_F(HeroScreenTest, TheMarkerShowsWhileAHeroNotOwnedIsAffordable) {
    Open();
    EXPECT_FALSE(On("Marker"));
    // Setting the medals is enough to refresh the marker, with no call on the screen in between.
    // B's price is the boundary: 100 shows the marker and 99 hides it.
    medals->Set(100);
    EXPECT_TRUE(On("Marker")) << "B costs 100 medals";
    medals->Set(99);
    EXPECT_FALSE(On("Marker"));
    // 80 gems cover B's 50 as well as D's 80, while the 99 medals still held buy nothing. The
    // marker is refreshed by an explicit call this time.
    gems->Set(80);
    screen->UpdateBtnHighlighterState(false);
    EXPECT_TRUE(On("Marker")) << "D costs 80 gems";
}

TEST_F(HeroScreenTest, ADragTurnsTheModelByFrameTimeSpeedAndPixels) {
    // This root is a local that hides the fixture's member of the same name; the test never calls
    // Place.
    engine::GameObject* root = Build(R"({"name": "R", "children": [{"name": "Model"},
      {"name": "Area", "components": [{"type": "CharacterRotator", "_character": "Model", "_rotationSpeed": 2}]}]})");
    auto* rotator = At<CharacterRotator>(root, "Area");
    engine::PointerEventData down;
    down.position = {300, 400};
    rotator->OnPointerDown(down);
    // 100 pixels * speed 2 * 0.02 s = 4 degrees. The pointer moves left, from x 300 to 200, and
    // the yaw grows, so the turn has the opposite sign to the pointer's movement.
    rotator->RotateTowards({200, 400}, 0.02f);  // 100 pixels to the left
    EXPECT_NEAR(At<engine::Transform>(root, "Model")->LocalRotation().EulerAngles().y, 4, 1e-3);
    rotator->OnPointerUp(down);
    EXPECT_FALSE(rotator->_isRotating);
}

}  // namespace
