/*
 * Keeps hero models in a map keyed by roster index and switches one on at a time, so a hero seen
 * before returns without being built again. SpawnCharacter records the index and data of the hero
 * on display; buying and selecting act on that record and take no index, so a hero has to be
 * displayed first. Ownership is written to the hero, the selection to the roster.
 */
#include "meta/home/HomeCharacterController.h"

#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/data/Registry.h"
#include "kit/ui/widgets/InfoPopup.h"
#include "meta/home/HomeScreenCharacter.h"
#include "services/analytics/AnalyticsManager.h"

void HomeCharacterController::Awake() { SpawnSelectedCharacter(); }

void HomeCharacterController::SpawnSelectedCharacter() {
    if (PlayableCharactersContainer* roster = charactersContainer.Get())
        ReplaceSpawnedCharacter(roster->GetSelectedCharacterIndex(), false);
}

void HomeCharacterController::ReplaceSpawnedCharacter(int index, bool animateSpawn) {
    // The index starts at -1, so the first real hero passes this check. Without it a repeated
    // request would switch the standing model off and on again and could replay its spawn
    // animation.
    if (index == displayedCharacterIndex) return;
    // Switched off, not destroyed: loadedCharacters still refers to this model for the hero's next
    // turn on the podium.
    if (engine::GameObject* current = displayedCharacter.Get()) current->SetActive(false);
    SpawnCharacter(index, animateSpawn);
}

void HomeCharacterController::SpawnCharacter(int index, bool animateSpawn) {
    PlayableCharactersContainer* roster = charactersContainer.Get();
    PlayableCharacter* hero = roster ? roster->GetCharacter(index) : nullptr;
    // The record changes even when the roster has no hero at this index. The podium is then empty,
    // and buying or selecting is refused because the data is null.
    displayedCharacterIndex = index;
    displayedCharacterData = hero;
    displayedCharacter = {};
    if (!hero) return;
    engine::GameObject* model = nullptr;
    // An entry whose handle yields null counts as not loaded, so a new model is built below and
    // takes over the entry.
    if (auto found = loadedCharacters.find(index); found != loadedCharacters.end()) model = found->second.Get();
    if (model) {
        model->SetActive(true);
    } else if (engine::Template* look = hero->GetCharacterSelectionGO()) {
        model = engine::Instantiate(look, spawnPoint.Get());
        if (model) {
            model->GetTransform()->SetLocalPosition({0, 0, 0});
            model->GetTransform()->SetLocalRotation(engine::Quaternion::Identity());
            loadedCharacters[index] = model;
        }
    }
    displayedCharacter = model;
    if (model && animateSpawn)
        if (auto* character = model->GetComponent<HomeScreenCharacter>()) character->PlaySpawnAnimation();
}

// Each check returns before anything is spent, and the deduction and the unlock follow each other
// with no exit between them. Buying does not select the hero; that takes a separate
// SelectDisplayedCharacter call.
bool HomeCharacterController::Purchase(const FloatChange& price, bool withGems) {
    PlayableCharacter* hero = displayedCharacterData.Get();
    NorvoKit::ScriptableFloat* currency = price.GetFloat();
    if (!hero || !currency) return false;
    // A hero priced 0 in a currency is not sold for it (a gem hero has no medal price): buying it
    // that way would give it away.
    if (price.GetChangeAmount(false) <= 0) {
        engine::Log::Info(hero->GetName() + " is not sold for " + currency->Name() + ".");
        return false;
    }
    if (!price.IsAffordable()) {
        engine::Log::Info("You don't have enough " + currency->Name() + " to make this purchase.");
        if (!withGems) {
            if (engine::UIElementGroup* panel = notEnoughMedalsUIEG.Get()) panel->Show(false);
        } else {
            if (InfoPopup* popup = InfoPopup::Instance()) {
                const ItemData* gems = gemsItemData.Get();
                // With the message "Not enough" and an item named "Gems", the popup reads "Not
                // enough Gems."; the shop's cell is highlighted even when there is no popup to
                // show.
                popup->Display("", insufficientGemsMsg.GetLocalizedString() + " " + (gems ? gems->GetItemName() : "") + ".",
                               "Ok", {});
            }
            if (NorvoKit::HighlighterCellChain* bar = navigationBar.Get()) bar->HighlightCell(navigationBarShopIndex);
        }
        return false;
    }
    currency->Deduct(price.GetChangeAmount(false), false);
    hero->SetUnlockedState(true);
    if (AnalyticsManager* analytics = AnalyticsManager::Instance.Get())
        analytics->CharacterPurchased(displayedCharacterIndex, currency->Name());
    return true;
}

bool HomeCharacterController::PurchaseDisplayedCharacterWithHeroMedals() {
    PlayableCharacter* hero = displayedCharacterData.Get();
    return hero && Purchase(hero->GetHeroMedalsPrice(), false);
}

bool HomeCharacterController::PurchaseDisplayedCharacterWithGems() {
    PlayableCharacter* hero = displayedCharacterData.Get();
    return hero && Purchase(hero->GetGemsPrice(), true);
}

void HomeCharacterController::SelectDisplayedCharacter() {
    PlayableCharacter* hero = displayedCharacterData.Get();
    // An empty podium is refused in the same way as a hero not owned, so the roster never receives
    // the index of a missing hero from here.
    if (!hero || !hero->IsUnlocked()) {
        engine::Log::Info("You need to purchase this character before selecting it.");
        return;
    }
    if (PlayableCharactersContainer* roster = charactersContainer.Get()) roster->SetSelectedCharacterIndex(displayedCharacterIndex);
    if (AnalyticsManager* analytics = AnalyticsManager::Instance.Get()) analytics->CharacterSelected(displayedCharacterIndex);
}

// Run-time state such as loadedCharacters and the displayed hero is left out of the registered
// fields, since SpawnCharacter rebuilds it.
ENGINE_REGISTER(HomeCharacterController) {
    using T = HomeCharacterController;
    type.Name("HomeCharacterController")
        .Base<engine::Component>()
        .Field("charactersContainer", &T::charactersContainer, "the hero roster")
        .Field("navigationBar", &T::navigationBar, "the home's navigation bar")
        .Field("navigationBarShopIndex", &T::navigationBarShopIndex, "the shop's cell")
        .Field("notEnoughMedalsUIEG", &T::notEnoughMedalsUIEG, "the panel shown when hero medals are short")
        .Field("spawnPoint", &T::spawnPoint, "where the hero models stand")
        .Field("gemsItemData", &T::gemsItemData, "the gems' item, named in the shortage popup")
        .Field("insufficientHeroMedalsMsg", &T::insufficientHeroMedalsMsg, "not read: the medal panel explains")
        .Field("insufficientGemsMsg", &T::insufficientGemsMsg, "the popup's text when gems are short")
        .Method("SpawnSelectedCharacter", &T::SpawnSelectedCharacter)
        .Method("SelectDisplayedCharacter", &T::SelectDisplayedCharacter);
}
