#pragma once
// The hero screen (navigation cell 0). CharacterSelectionScreen lists every hero of the roster in
// a row of CharacterSlots; tapping a slot previews that hero on the podium (previewing an owned
// hero selects it), the purchase buttons buy a hero not owned with hero medals or gems, and the
// upgrade panel levels the hero on display with hero shards. Owned heroes and the selected hero
// are the roster's saved numbers, so the screen keeps nothing of its own. Another screen (the end
// of a run's next-hero button) can ask it to open on a hero through `directedCharacterSF`.

#include <vector>

#include "combat/hero/PlayableCharactersContainer.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/LocalizedString.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/tween/ObjectMotion.h"
#include "kit/tween/RectToRect.h"
#include "meta/home/HomeCharacterController.h"
#include "meta/items/ItemStatsDisplayer.h"
#include "meta/items/ItemUpgrader.h"

class CharacterSelectionScreen;

// One hero's cell in the hero row: portrait, frames, the slot's buy button or lock.
class CharacterSlot : public engine::Component {
public:
    enum class State { Selected = 0, Purchased = 1, Unlocked = 2, Locked = 3 };

    engine::Handle<engine::UiImage> portrait;
    engine::Handle<engine::UiImage> background;
    engine::Handle<engine::GameObject> selectedFrame;
    engine::Handle<engine::GameObject> previewedFrame;
    engine::Handle<engine::GameObject> selectedCheckMark;
    engine::Handle<engine::GameObject> purchaseContent;
    engine::Handle<engine::GameObject> lockedContent;
    engine::Handle<engine::Text> priceTXT;
    engine::Handle<NorvoKit::UI::RectToRect> heroBoxRTR;  // places: 0 resting, 1 previewed, 2 selected
    engine::Color bgLockedColor = engine::Color::White();
    engine::Color bgUnlockedColor = engine::Color::White();
    engine::Color bgPurchasedColor = engine::Color::White();
    engine::Color bgSelectedColor = engine::Color::White();
    engine::Color bgSelectedPreviewColor = engine::Color::White();

    // Run-time state.
    engine::Handle<CharacterSelectionScreen> characterScreen;
    // Selected until the screen first sets it: a hero directed here from another screen is
    // displayed at the first frame, before the slots' states are worked out.
    State curState = State::Selected;
    int myIndex = -1;
    bool isDisplayed = false;

    void SetCharacter(PlayableCharacter* hero, CharacterSelectionScreen* screen, int index);
    void SetState(State state);
    void SetDisplayedState(bool displayed);
    State GetSlotStat() const { return curState; }

    // The slot's buttons.
    void DisplayCharacter();
    void SelectCharacter();
    void PurchaseCharacter();
};

class CharacterSelectionScreen : public engine::Component {
public:
    static constexpr float kNoteSeconds = 3;
    static constexpr const char* kBarControllerId = "CharacterSelection";

    engine::Handle<engine::UIElementGroup> myUIEG;
    engine::Handle<PlayableCharactersContainer> charactersContainer;
    engine::Handle<NorvoKit::ScriptableFloat> directedCharacterSF;  // -1: none
    engine::Handle<HomeCharacterController> homeCharacterController;
    engine::Handle<ItemStatsDisplayer> itemStatsDisplayer;
    engine::Handle<ItemUpgrader> itemUpgrader;
    std::vector<engine::Handle<CharacterSlot>> characterSlots;
    NorvoKit::LocalizedString lockedCharacterMsg;
    engine::Handle<engine::GameObject> purchaseContainerGO;
    engine::Handle<NorvoKit::ScaleToScaleMotion> heroMedalsPurchaseSTSMotion;
    engine::Handle<NorvoKit::ScaleToScaleMotion> gemsPurchaseSTSMotion;
    engine::Handle<engine::Text> heroMedalsPurchaseCostTXT;
    engine::Handle<engine::Text> gemsPurchaseCostTXT;
    engine::Handle<engine::Text> gemsPopupPurchaseCostTXT;
    engine::Handle<engine::RectTransform> heroesLayout;
    engine::Handle<NorvoKit::ScriptableFloat> heroMedalSF;
    engine::Handle<NorvoKit::ScriptableFloat> gemsSF;
    engine::Handle<NorvoKit::ScriptableFloat> heroShardSF;
    engine::Handle<engine::GameObject> btnHighlighter;  // the marker on the hero cell

    // Run-time state.
    int displayedCharacterIndex = -1;
    int selectedCharacterIndex = -1;  // kept for designers; the roster holds the selection
    engine::Event<> OnCharacterDirected;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    void DisplayCharacter(int index);
    void DisplayNextCharacter();
    void DisplayPreviousCharacter();
    // An index of 0 or more displays that hero first; -1 acts on the hero on display.
    void SelectCharacter(int index);
    void PurchaseCharacterWithHeroMedals(int index);
    void PurchaseCharacterWithGems(int index);
    void UpdateStats();
    void UpdateStates();
    void UpdateBtnHighlighterState(bool hidden);

    int CharacterCount() const;

private:
    engine::Routine BindAndDirect();
    engine::Routine RefreshShownRow();
    void OnScreenShow();
    void OnScreenHide();
    void OnMedalsChanged(bool hidden) { UpdateBtnHighlighterState(hidden); }
    void AfterPurchase(bool bought);
    CharacterSlot* Slot(int index) const;

    engine::ListenerId showListener_ = 0, hideListener_ = 0, medalsListener_ = 0;
    engine::RoutineHandle showRoutine_;
    bool previewed_ = false;
};
