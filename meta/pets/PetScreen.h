#pragma once
// The home's pet shop: a row of slots, one per roster pet, the browsed pet's model framed by the
// shop's camera, its name, description and price, and the purchase button. Buying pays the price
// in its currency and purchases the pet (owned at level 1); a shortage highlights the shop cell of
// the navigation bar and explains itself in the info popup. Prices show the inline "gem" sprite.

#include <map>
#include <vector>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/LocalizedString.h"
#include "kit/pools/DynamicPool.h"
#include "kit/tween/ObjectMotion.h"
#include "kit/tween/RectToRect.h"
#include "kit/ui/widgets/QButton.h"
#include "kit/ui/widgets/game/HighlighterCellChain.h"
#include "meta/pets/PetData.h"
#include "meta/pets/PetMenuSpawner.h"

class PetScreen;

// One pet of the shop's row.
class PetSlot : public engine::Component {
public:
    enum class State : int { Selected = 0, Purchased = 1, Unlocked = 2, Locked = 3 };

    engine::Handle<engine::UiImage> portrait;
    engine::Handle<engine::UiImage> background;
    engine::Handle<engine::GameObject> selectedFrame;
    engine::Handle<engine::GameObject> previewedFrame;
    engine::Handle<engine::GameObject> purchaseContent;
    engine::Handle<engine::Text> priceTXT;
    engine::Handle<NorvoKit::UI::RectToRect> petBoxRTR;
    engine::Color bgLockedColor = engine::Color::White();
    engine::Color bgUnlockedColor = engine::Color::White();
    engine::Color bgPurchasedColor = engine::Color::White();
    engine::Color bgSelectedColor = engine::Color::White();
    engine::Color bgSelectedPreviewColor = engine::Color::White();
    engine::Handle<PetScreen> petScreen;
    State curState = State::Unlocked;
    int myIndex = 0;

    void SetPet(PetData* petData, PetScreen* petShop, int index);
    void SetState(State state);
    void SetDisplayedState(bool displayed);
    // Button: the shop shows this slot's pet.
    void SelectPet();
};

class PetScreen : public engine::Component {
public:
    engine::Handle<PetsContainer> petsContainer;
    engine::Handle<engine::VirtualCamera> vCam;
    engine::Handle<NorvoKit::HighlighterCellChain> highlighterCellChain;
    engine::Handle<engine::UIElementGroup> screenUIEG;
    engine::Handle<engine::Text> petNameTxt;
    engine::Handle<engine::Text> petDescriptionTxt;
    engine::Handle<engine::Text> petCostTxt;
    NorvoKit::DynamicPool<PetSlot> petSlotsPool;
    engine::Handle<NorvoKit::UI::QButton> purchaseBtn;
    engine::Handle<engine::GameObject> selectedBtn;
    engine::Handle<NorvoKit::ScaleToScaleMotion> purchaseSTSMotion;
    engine::Handle<engine::RectTransform> petLayout;
    NorvoKit::LocalizedString insufficiencyMessage;
    engine::Handle<PetMenuSpawner> petMenuSpawner;
    std::vector<engine::Handle<PetSlot>> petSlots;
    std::map<const PetData*, engine::Handle<PetSlot>> petslotDic;
    int selectedPetIndex = 0;

    // The shop cell of the home navigation bar.
    static constexpr int kShopCell = 4;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void DisplayPet(int petIndex);
    void DisplayNextPet();
    void DisplayPreviousPet();
    void PurchaseSelectedPet() { PurchasePet(selectedPetIndex); }
    void PurchasePet(int index);
    void DisplayPetInfo();
    void SwitchCam(int petIndex);
    void UpdateStates();
    void OnScreenShow();
    void OnScreenHide();
    void OnSelectedLocaleChanged(const std::string& locale);
    PetData* Pet(int index) const;

    // "N0" of the amount, then the slot's gem sprite: what a slot's price reads.
    static std::string SlotPriceText(float amount);
    // The gem sprite, then "N0" of the amount: what the shop's cost reads for a locked pet.
    static std::string CostText(float amount);

private:
    engine::Routine ShowNextFrame();
    int localeListener_ = 0;
    engine::ListenerId showListener_ = 0, hideListener_ = 0, clickListener_ = 0;
    engine::Handle<engine::UIElementGroup> listenedGroup_;
    engine::Handle<NorvoKit::UI::QButton> listenedButton_;
};
