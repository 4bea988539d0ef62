/*
 * Runs the pet shop: a row of slots for browsing, a detail panel, a camera that follows the shown
 * pet, and the purchase. Awake builds one slot per roster pet in roster order, and that shared
 * index ties slots, pets and spawner models together from then on. Tapping a slot or stepping next
 * or previous leads to DisplayPet, which shows the model, updates the panel, turns the camera and
 * refreshes the states. The screen group's show and hide events open and close the shop, and
 * hiding it has PetMenuSpawner put the home models back.
 */
#include "meta/pets/PetScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/loc/GameLocalization.h"
#include "engine/text/Format.h"
#include "engine/ui/LayoutGroup.h"
#include "kit/ui/widgets/InfoPopup.h"
#include "services/analytics/AnalyticsManager.h"

// ---- PetSlot ----

void PetSlot::SetPet(PetData* petData, PetScreen* petShop, int index) {
    // The screen and index are stored before the null check, so a slot whose roster entry is empty
    // still reports its own position when tapped.
    petScreen = engine::Handle<PetScreen>(petShop);
    myIndex = index;
    if (!petData) return;
    if (engine::UiImage* p = portrait.Get(); p && petData->GetItemData()) p->sprite = petData->GetItemData()->GetItemIcon();
    if (engine::Text* t = priceTXT.Get()) t->SetText(PetScreen::SlotPriceText(petData->GetPrice().GetChangeAmount(false)));
}

void PetSlot::SetState(State state) {
    // Unlocked means on sale here, the opposite of PetData::IsUnlocked: UpdateStates gives
    // Unlocked to pets the player lacks and Purchased to owned ones. That is why the price shows
    // for Unlocked. Locked blackens the portrait.
    curState = state;
    if (engine::GameObject* f = selectedFrame.Get()) f->SetActive(state == State::Selected);
    if (engine::UiImage* p = portrait.Get()) p->color = state == State::Locked ? engine::Color::Black() : engine::Color::White();
    if (engine::GameObject* c = purchaseContent.Get()) c->SetActive(state == State::Unlocked);
}

void PetSlot::SetDisplayedState(bool displayed) {
    if (engine::UiImage* b = background.Get()) b->color = displayed ? bgSelectedPreviewColor : bgUnlockedColor;
    // The resting place depends on curState at the time of the call: a slot that stops being
    // browsed goes to place 2 if selected, else to 0. A later SetState does not move the box, so
    // the state should be set first.
    if (NorvoKit::UI::RectToRect* box = petBoxRTR.Get()) box->GoToRect(displayed ? 1 : (curState == State::Selected ? 2 : 0));
    if (engine::GameObject* f = previewedFrame.Get()) f->SetActive(displayed);
}

void PetSlot::SelectPet() {
    if (PetScreen* s = petScreen.Get()) s->DisplayPet(myIndex);
}

// ---- PetScreen ----

std::string PetScreen::SlotPriceText(float amount) {
    // The slot puts the gem after the number, while CostText puts it before the number and
    // slightly smaller, for the purchase button.
    return engine::Format("{0:N0}", amount) + " <size=130%><sprite=\"gem\" index=0></size>";
}

std::string PetScreen::CostText(float amount) {
    return "<size=125%><sprite=\"gem\" index=0></size> " + engine::Format("{0:N0}", amount);
}

PetData* PetScreen::Pet(int index) const {
    PetsContainer* roster = petsContainer.Get();
    return roster ? roster->GetPet(index) : nullptr;
}

void PetScreen::Awake() {
    // The spawner is looked up first because the camera search below starts from its object.
    if (!petMenuSpawner) petMenuSpawner = engine::Handle<PetMenuSpawner>(engine::World::Current()->FindObjectOfType<PetMenuSpawner>());
    // Placed from a template, the shop finds the home's navigation bar and the camera that stands
    // with the pets' spots in the scene.
    if (!highlighterCellChain)
        highlighterCellChain =
            engine::Handle<NorvoKit::HighlighterCellChain>(engine::World::Current()->FindObjectOfType<NorvoKit::HighlighterCellChain>());
    if (!vCam)
        if (PetMenuSpawner* spawner = petMenuSpawner.Get())
            vCam = engine::Handle<engine::VirtualCamera>(spawner->GetGameObject()->GetComponentInChildren<engine::VirtualCamera>(true));
    // The pool's units wait switched off until the roster takes them.
    petSlotsPool.Initialize();
    petSlots.clear();
    petslotDic.clear();
    PetsContainer* roster = petsContainer.Get();
    if (!roster) {
        engine::Log::Error("PetScreen: no pets container; the shop is empty", this);
        return;
    }
    for (int i = 0; i < roster->Count(); ++i) {
        auto unit = petSlotsPool.RequestUnit(nullptr, true, false);
        PetSlot* slot = unit.Get();
        // Stopping, rather than skipping, keeps slot i matched to pet i when the pool runs out.
        // petSlots can then be shorter than the roster, so the methods that index it check against
        // its own size.
        if (!slot) break;
        petSlots.push_back(unit);
        petslotDic[roster->GetPets()[static_cast<size_t>(i)].Get()] = unit;
        slot->SetPet(roster->GetPets()[static_cast<size_t>(i)].Get(), this, i);
    }
}

void PetScreen::Start() {
    PetsContainer* roster = petsContainer.Get();
    PetMenuSpawner* spawner = petMenuSpawner.Get();
    if (!roster || !spawner) return;
    // Owned pets are put on their own spots without the spawn animation. This has to follow
    // PetMenuSpawner::Awake, which empties the spot records that mounting fills.
    for (int i = 0; i < roster->Count(); ++i)
        if (PetData* p = roster->GetPets()[static_cast<size_t>(i)].Get(); p && p->IsUnlocked()) spawner->ReplaceSpawnedPet(i, false);
}

void PetScreen::OnEnable() {
    if (engine::UIElementGroup* g = screenUIEG.Get()) {
        showListener_ = g->OnShowStarted.AddListener(this, &PetScreen::OnScreenShow);
        hideListener_ = g->OnHideStarted.AddListener(this, &PetScreen::OnScreenHide);
        // The group is remembered so that OnDisable removes the listeners from the object they
        // were added to, even if screenUIEG has changed; the button is treated the same way.
        listenedGroup_ = screenUIEG;
    }
    if (NorvoKit::UI::QButton* b = purchaseBtn.Get()) {
        clickListener_ = b->onClick().AddListener(this, &PetScreen::PurchaseSelectedPet);
        listenedButton_ = purchaseBtn;
    }
    if (engine::Localization* loc = engine::GameLocalization::Current())
        localeListener_ = loc->AddChangeListener([self = engine::Handle<PetScreen>(this)](const std::string& l) {
            if (PetScreen* s = self.Get()) s->OnSelectedLocaleChanged(l);
        });
}

void PetScreen::OnDisable() {
    if (engine::UIElementGroup* g = listenedGroup_.Get()) {
        g->OnShowStarted.RemoveListener(showListener_);
        g->OnHideStarted.RemoveListener(hideListener_);
    }
    if (NorvoKit::UI::QButton* b = listenedButton_.Get()) b->onClick().RemoveListener(clickListener_);
    listenedGroup_.Reset();
    listenedButton_.Reset();
    if (engine::Localization* loc = engine::GameLocalization::Current(); loc && localeListener_) loc->RemoveChangeListener(localeListener_);
    localeListener_ = 0;
}

void PetScreen::DisplayPet(int petIndex) {
    PetsContainer* roster = petsContainer.Get();
    if (!roster || petIndex < 0 || petIndex >= static_cast<int>(petSlots.size())) return;
    // The model comes first, because SwitchCam below asks the spawner for its spot and gets null
    // for a pet without a model.
    if (PetMenuSpawner* spawner = petMenuSpawner.Get()) spawner->ReplaceSpawnedPet(petIndex, true);
    // The old slot is put to rest while selectedPetIndex still names it. Showing the same pet
    // again skips this step.
    if (petIndex != selectedPetIndex && selectedPetIndex >= 0 && selectedPetIndex < static_cast<int>(petSlots.size()))
        if (PetSlot* old = petSlots[static_cast<size_t>(selectedPetIndex)].Get()) old->SetDisplayedState(false);
    selectedPetIndex = petIndex;
    if (PetSlot* slot = petSlots[static_cast<size_t>(petIndex)].Get()) slot->SetDisplayedState(true);
    DisplayPetInfo();
    SwitchCam(petIndex);
    // Has to follow DisplayPetInfo, which writes the bare price; for a pet not yet owned this
    // replaces it with the text that carries the gem.
    UpdateStates();
}

// Stepping stops at the ends instead of wrapping: with five slots, next from index 4 shows 4
// again. With no slots the result is -1, which DisplayPet rejects.
void PetScreen::DisplayNextPet() { DisplayPet(std::min(selectedPetIndex + 1, static_cast<int>(petSlots.size()) - 1)); }
void PetScreen::DisplayPreviousPet() { DisplayPet(std::max(selectedPetIndex - 1, 0)); }

void PetScreen::DisplayPetInfo() {
    PetData* pet = Pet(selectedPetIndex);
    if (!pet) return;
    if (engine::Text* t = petCostTxt.Get()) t->SetText(engine::Format("{0}", pet->GetPrice().GetChangeAmount(false)));
    ItemData* item = pet->GetItemData();
    // Without item data the asset's own name stands in and the description is cleared, so no text
    // from the previous pet remains.
    if (engine::Text* t = petNameTxt.Get()) t->SetText(item ? item->GetItemName() : pet->Name());
    if (engine::Text* t = petDescriptionTxt.Get()) t->SetText(item ? item->GetItemDescription() : std::string());
}

void PetScreen::SwitchCam(int petIndex) {
    engine::VirtualCamera* cam = vCam.Get();
    PetMenuSpawner* spawner = petMenuSpawner.Get();
    if (!cam || !spawner) return;
    // Without a spot the camera keeps following its former target.
    if (engine::Transform* spot = spawner->GetSpawnPoint(petIndex)) cam->follow = engine::Handle<engine::Transform>(spot);
}

void PetScreen::UpdateStates() {
    PetData* pet = Pet(selectedPetIndex);
    if (pet) {
        const bool owned = pet->IsUnlocked();
        // The purchase button and the owned marker share one condition, so one of the two shows
        // for the selected pet.
        if (NorvoKit::UI::QButton* b = purchaseBtn.Get()) b->GetGameObject()->SetActive(!owned);
        if (engine::GameObject* s = selectedBtn.Get()) s->SetActive(owned);
        if (!owned) {
            if (engine::Text* t = petCostTxt.Get()) t->SetText(CostText(pet->GetPrice().GetChangeAmount(false)));
            if (NorvoKit::ScaleToScaleMotion* pulse = purchaseSTSMotion.Get()) {
                if (pet->GetPrice().IsAffordable()) {
                    // This refresh runs on each browse, so a pulse already playing is left alone
                    // rather than restarted.
                    if (!pulse->IsPlaying()) pulse->Play();
                } else {
                    pulse->Stop();
                    // Stopping alone could leave the button at whatever size the pulse had
                    // reached, so it is also sent back to its normal state.
                    pulse->GoToNormalState();
                }
            }
        }
    }
    PetsContainer* roster = petsContainer.Get();
    // Runs even when no pet is selected, so the row still shows what is owned. Slot i reads roster
    // entry i directly, relying on the order built in Awake.
    for (size_t i = 0; roster && i < petSlots.size(); ++i)
        if (PetSlot* slot = petSlots[i].Get()) {
            PetData* p = roster->GetPets()[i].Get();
            slot->SetState(p && p->IsUnlocked() ? PetSlot::State::Purchased : PetSlot::State::Unlocked);
        }
}

void PetScreen::PurchasePet(int index) {
    PetData* pet = Pet(index);
    if (!pet) return;
    const FloatChange& price = pet->GetPrice();
    // A price without a currency number cannot be charged, so it takes the same path as a
    // shortage.
    if (price.IsAffordable() && price.GetFloat()) {
        // Payment is taken here because Purchase charges nothing itself. Purchase then sets the
        // owned flag and raises OnPurchased, so the UpdateStates below already sees the pet as
        // owned and swaps the button for the owned marker.
        price.GetFloat()->Deduct(price.GetChangeAmount(false), false);
        pet->Purchase();
        if (AnalyticsManager* a = AnalyticsManager::Instance.Get()) a->PetPurchased(selectedPetIndex);
        UpdateStates();
        return;
    }
    // On a shortage nothing is deducted: the navigation bar's shop cell is highlighted and a popup
    // names the missing currency. Both popup buttons have empty handlers.
    if (NorvoKit::HighlighterCellChain* chain = highlighterCellChain.Get()) chain->HighlightCell(kShopCell);
    const std::string message = (insufficiencyMessage.IsEmpty() ? std::string() : insufficiencyMessage.GetLocalizedString()) + " " +
                                pet->GetPriceName() + ".";
    if (InfoPopup* popup = InfoPopup::Instance()) popup->Display("", message, "Ok", [] {}, "Cancel", [] {});
}

engine::Routine PetScreen::ShowNextFrame() {
    co_await engine::NextFrame{};
    // The row is rebuilt at once so the slots have their places before DisplayPet starts moving
    // their boxes.
    if (engine::RectTransform* layout = petLayout.Get()) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(layout);
    if (engine::VirtualCamera* cam = vCam.Get()) cam->GetGameObject()->SetActive(true);
    // Sets each slot's state before the SetDisplayedState calls that follow, since those read it
    // to choose a resting place.
    UpdateStates();
    // selectedPetIndex survives a hide, so the shop reopens on the pet last browsed, and its
    // preview, hidden by Reset, is brought back.
    DisplayPet(selectedPetIndex);
    // DisplayPet puts at most the previously shown slot to rest, so the others are set here; this
    // also gives their backgrounds and frames a defined look on the first opening.
    for (size_t i = 0; i < petSlots.size(); ++i)
        if (static_cast<int>(i) != selectedPetIndex)
            if (PetSlot* s = petSlots[i].Get()) s->SetDisplayedState(false);
}

void PetScreen::OnScreenShow() { StartRoutine(ShowNextFrame()); }

void PetScreen::OnScreenHide() {
    if (engine::VirtualCamera* cam = vCam.Get()) cam->GetGameObject()->SetActive(false);
    // Reset hides the previews and moves a pet bought during this visit from the preview spot to
    // its own.
    if (PetMenuSpawner* spawner = petMenuSpawner.Get()) spawner->Reset();
}

void PetScreen::OnSelectedLocaleChanged(const std::string&) { DisplayPetInfo(); }

ENGINE_REGISTER(PetSlot) {
    using T = PetSlot;
    engine::Registry::DefineEnum<T::State>("PetSlot.State", {{"Selected", 0}, {"Purchased", 1}, {"Unlocked", 2}, {"Locked", 3}});
    type.Name("PetSlot")
        .Base<engine::Component>()
        .Field("portrait", &T::portrait)
        .Field("background", &T::background)
        .Field("selectedFrame", &T::selectedFrame)
        .Field("previewedFrame", &T::previewedFrame)
        .Field("purchaseContent", &T::purchaseContent, "the price, shown while the pet can be bought")
        .Field("priceTXT", &T::priceTXT)
        .Field("petBoxRTR", &T::petBoxRTR, "moves the box between places 0 (rest), 1 (browsed), 2 (selected)")
        .Field("bgLockedColor", &T::bgLockedColor)
        .Field("bgUnlockedColor", &T::bgUnlockedColor)
        .Field("bgPurchasedColor", &T::bgPurchasedColor)
        .Field("bgSelectedColor", &T::bgSelectedColor)
        .Field("bgSelectedPreviewColor", &T::bgSelectedPreviewColor)
        .Method("SelectPet", &T::SelectPet);
}

// Each instantiation of the pool template is a separate C++ type, so the slot pool gets its own
// registration under its own name.
ENGINE_REGISTER(NorvoKit::DynamicPool<PetSlot>) { NorvoKit::DefineDynamicPool(type, "NorvoKit.DynamicPool.PetSlot"); }

ENGINE_REGISTER(PetScreen) {
    using T = PetScreen;
    // petMenuSpawner is not among the registered fields; Awake looks it up in the scene when it is
    // empty.
    type.Name("PetScreen")
        .Base<engine::Component>()
        .Field("petsContainer", &T::petsContainer, "the pet roster")
        .Field("vCam", &T::vCam, "the shop's camera, active while the shop shows; the spawner's own when empty")
        .Field("highlighterCellChain", &T::highlighterCellChain, "the home navigation bar; the scene's when empty")
        .Field("screenUIEG", &T::screenUIEG, "the shop screen; its show and hide drive the shop")
        .Field("petNameTxt", &T::petNameTxt)
        .Field("petDescriptionTxt", &T::petDescriptionTxt)
        .Field("petCostTxt", &T::petCostTxt)
        .Field("petSlotsPool", &T::petSlotsPool, "the slot widgets")
        .Field("purchaseBtn", &T::purchaseBtn)
        .Field("selectedBtn", &T::selectedBtn, "shown instead of the purchase button for an owned pet")
        .Field("purchaseSTSMotion", &T::purchaseSTSMotion, "the purchase button's pulse while the pet is affordable")
        .Field("petLayout", &T::petLayout, "the slot row, rebuilt when the shop shows")
        .Field("insufficiencyMessage", &T::insufficiencyMessage, "the shortage message's first part")
        .Method("DisplayNextPet", &T::DisplayNextPet)
        .Method("DisplayPreviousPet", &T::DisplayPreviousPet)
        .Method("PurchaseSelectedPet", &T::PurchaseSelectedPet)
        .Method("DisplayPet", &T::DisplayPet)
        .Method("PurchasePet", &T::PurchasePet);
}
