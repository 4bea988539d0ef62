/*
 * Runs the hero selection screen, where a row of slots mirrors the roster by index and a podium
 * shows one hero. Slot buttons pass their index to the screen, which changes the podium first and
 * then rebuilds the details and slot states from the roster. `DisplayCharacter` is the central
 * step: selecting, buying and stepping to a neighbour go through it. The states that
 * `UpdateStates` writes into the slots are read back there to refuse locked heroes, so a change of
 * ownership or selection has to be followed by `UpdateStates`. The panel group's show and hide
 * events start the refresh and undo a mere preview.
 */
#include "meta/home/CharacterSelectionScreen.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/text/Format.h"
#include "engine/ui/LayoutGroup.h"
#include "meta/items/NumberText.h"
#include "meta/presentation/DynamicCurrencyBarFetcher.h"
#include "meta/presentation/NoteSystem.h"

namespace {

void SetActive(const engine::Handle<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.Get()) o->SetActive(active);
}

// Grouped and without decimals, so 12500 is written as 12,500.
std::string Thousands(float amount) { return engine::Format("{0:N0}", amount); }

}  // namespace

// ---- CharacterSlot ---------------------------------------------------------------------------

void CharacterSlot::SetCharacter(PlayableCharacter* hero, CharacterSelectionScreen* screen, int index) {
    // The screen and index are stored even when there is no hero, so the slot's buttons still
    // reach the screen, which checks the index itself.
    characterScreen = screen;
    myIndex = index;
    if (!hero) return;
    if (engine::UiImage* p = portrait.Get()) p->sprite = hero->GetPortrait();
    // A hero sold for gems only shows its gem price.
    const float medals = hero->GetHeroMedalsPrice().GetChangeAmount(false);
    const bool byMedals = medals > 0;
    // The number comes first and the currency's sprite after it, enlarged to 130 percent by the
    // text markup.
    if (engine::Text* price = priceTXT.Get())
        price->SetText(Thousands(byMedals ? medals : hero->GetGemsPrice().GetChangeAmount(false)) + " <size=130%>" +
                       items::SpriteTag(byMedals ? "hero medal" : "Gem") + "</size>");
}

// The four states exclude each other. Only `Unlocked` shows the slot's buy button, `Locked`
// blackens the portrait to a silhouette, and `Purchased` shows none of the extras.
void CharacterSlot::SetState(State state) {
    curState = state;
    SetActive(selectedFrame, state == State::Selected);
    SetActive(selectedCheckMark, state == State::Selected);
    if (engine::UiImage* p = portrait.Get()) p->color = state == State::Locked ? engine::Color::Black() : engine::Color::White();
    SetActive(lockedContent, state == State::Locked);
    SetActive(purchaseContent, state == State::Unlocked);
}

void CharacterSlot::SetDisplayedState(bool displayed) {
    isDisplayed = displayed;
    if (engine::UiImage* bg = background.Get()) bg->color = displayed ? bgSelectedPreviewColor : bgUnlockedColor;
    // Being on display wins over being selected: position 1 if displayed, otherwise 2 for the
    // selected hero and 0 for the rest. The state is read as it stands at this call; `SetState`
    // does not move the box.
    if (NorvoKit::UI::RectToRect* box = heroBoxRTR.Get()) box->GoToRect(displayed ? 1 : curState == State::Selected ? 2 : 0);
    SetActive(previewedFrame, displayed);
}

// The slot decides nothing itself. It forwards its index, and if the screen no longer exists the
// press does nothing.
void CharacterSlot::DisplayCharacter() {
    if (CharacterSelectionScreen* screen = characterScreen.Get()) screen->DisplayCharacter(myIndex);
}

void CharacterSlot::SelectCharacter() {
    if (CharacterSelectionScreen* screen = characterScreen.Get()) screen->SelectCharacter(myIndex);
}

void CharacterSlot::PurchaseCharacter() {
    if (CharacterSelectionScreen* screen = characterScreen.Get()) screen->PurchaseCharacterWithHeroMedals(myIndex);
}

// ---- CharacterSelectionScreen ------------------------------------------------------------------

int CharacterSelectionScreen::CharacterCount() const {
    // A missing roster counts as empty, so loops bounded by this count do not run and never touch
    // the null pointer.
    const PlayableCharactersContainer* roster = charactersContainer.Get();
    return roster ? static_cast<int>(roster->characters.size()) : 0;
}

// Returns null for an index outside the list as well as for an empty entry, so callers can pass an
// unchecked index such as the last displayed one.
CharacterSlot* CharacterSelectionScreen::Slot(int index) const {
    return index >= 0 && index < static_cast<int>(characterSlots.size()) ? characterSlots[index].Get() : nullptr;
}

void CharacterSelectionScreen::OnEnable() {
    if (engine::UIElementGroup* group = myUIEG.Get()) {
        // The returned ids are kept because `OnDisable` needs them to remove exactly these
        // listeners. Without that, enabling the screen again would make each event run its handler
        // twice.
        showListener_ = group->OnShowStarted.AddListener(this, &CharacterSelectionScreen::OnScreenShow);
        hideListener_ = group->OnHideStarted.AddListener(this, &CharacterSelectionScreen::OnScreenHide);
    }
    if (NorvoKit::ScriptableFloat* medals = heroMedalSF.Get())
        medalsListener_ = medals->OnChange.AddListener(this, &CharacterSelectionScreen::OnMedalsChanged);
}

void CharacterSelectionScreen::OnDisable() {
    if (engine::UIElementGroup* group = myUIEG.Get()) {
        group->OnShowStarted.RemoveListener(showListener_);
        group->OnHideStarted.RemoveListener(hideListener_);
    }
    if (NorvoKit::ScriptableFloat* medals = heroMedalSF.Get()) medals->OnChange.RemoveListener(medalsListener_);
    // Zeroed so that an id already removed is not used again.
    showListener_ = hideListener_ = medalsListener_ = 0;
}

void CharacterSelectionScreen::Start() {
    // Spare slots cause no error; they are simply not bound to a hero. Too few slots are reported,
    // and the remaining heroes stay out of the row.
    if (static_cast<int>(characterSlots.size()) < CharacterCount())
        engine::Log::Error("CharacterSelectionScreen: " + std::to_string(characterSlots.size()) + " slots for " +
                           std::to_string(CharacterCount()) + " heroes; the heroes past the slots are not listed");
    StartRoutine(BindAndDirect());
}

engine::Routine CharacterSelectionScreen::BindAndDirect() {
    PlayableCharactersContainer* roster = charactersContainer.Get();
    for (int i = 0; i < CharacterCount(); ++i)
        if (CharacterSlot* slot = Slot(i)) slot->SetCharacter(roster->GetCharacter(i), this, i);
    // The slots are bound before this wait, so they know their heroes when a requested one is
    // displayed.
    co_await engine::NextFrame{};
    NorvoKit::ScriptableFloat* directed = directedCharacterSF.Get();
    // A missing value counts as -1, no request, so in the branch for 2 and above `directed` is
    // known to exist.
    const int d = directed ? engine::Mathf::RoundToInt(directed->GetValue()) : -1;
    if (d >= 2) {
        DisplayCharacter(static_cast<int>(directed->GetValue()));
        OnCharacterDirected.Invoke();
        // Reset after use so that a request is served once. A request for 0 or 1 is cleared in the
        // branch below without displaying anyone.
        directed->Set(-1);
    } else if (d != -1 && directed) {
        directed->Set(-1);
    }
    UpdateBtnHighlighterState(false);
}

void CharacterSelectionScreen::OnScreenShow() {
    if (DynamicCurrencyBarFetcher* bars = DynamicCurrencyBarFetcher::Instance.Get()) {
        // Both bars are requested under this screen's controller id; `OnScreenHide` has to give
        // them up with the same id and the same values.
        bars->FetchBar(kBarControllerId, heroMedalSF.Get());
        bars->FetchBar(kBarControllerId, heroShardSF.Get());
    }
    // Reopening quickly would otherwise leave two refreshes running at once.
    if (showRoutine_.IsValid()) StopRoutine(showRoutine_);
    showRoutine_ = StartRoutine(RefreshShownRow());
}

engine::Routine CharacterSelectionScreen::RefreshShownRow() {
    // The show event comes when the panel only begins to appear, so the refresh waits into the
    // next frame. The layout is then rebuilt before the loop below moves the hero boxes.
    co_await engine::EndOfFrame{};
    co_await engine::NextFrame{};
    if (engine::RectTransform* layout = heroesLayout.Get()) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(layout);
    HomeCharacterController* podium = homeCharacterController.Get();
    // The podium decides which hero is on display, since it may have changed while the screen was
    // closed. Without a podium the last known index stays.
    displayedCharacterIndex = podium ? podium->GetDisplayedCharacterIndex() : displayedCharacterIndex;
    // Goes over every slot, not just the displayed one, so a frame left from the previous visit is
    // removed.
    for (int i = 0; i < static_cast<int>(characterSlots.size()); ++i)
        if (CharacterSlot* slot = Slot(i)) slot->SetDisplayedState(i == displayedCharacterIndex);
    UpdateStats();
    UpdateStates();
    // Marks the refresh as finished, so the next show does not try to stop a routine that has
    // ended.
    showRoutine_ = {};
}

void CharacterSelectionScreen::OnScreenHide() {
    if (DynamicCurrencyBarFetcher* bars = DynamicCurrencyBarFetcher::Instance.Get()) {
        bars->AbandonBar(kBarControllerId, heroMedalSF.Get());
        bars->AbandonBar(kBarControllerId, heroShardSF.Get());
    }
    HomeCharacterController* podium = homeCharacterController.Get();
    const PlayableCharactersContainer* roster = charactersContainer.Get();
    // Leaving while looking at a hero who was not selected, such as one not owned, puts the
    // selected hero back on the podium.
    if (podium && roster && podium->GetDisplayedCharacterIndex() != roster->GetSelectedCharacterIndex())
        podium->SpawnSelectedCharacter();
    UpdateBtnHighlighterState(true);
}

void CharacterSelectionScreen::DisplayCharacter(int index) {
    CharacterSlot* slot = Slot(index);
    // The slot list may be longer than the roster, so both limits are tested. Passing them also
    // means that the roster exists, which the `GetCharacter` call further down relies on.
    if (!slot || index >= CharacterCount()) return;
    // A locked hero only brings up the note; the podium, the displayed index and the slots stay as
    // they were.
    if (slot->GetSlotStat() == CharacterSlot::State::Locked) {
        if (NoteSystem* note = NoteSystem::Instance.Get()) note->Display(lockedCharacterMsg.GetLocalizedString(), kNoteSeconds);
        return;
    }
    HomeCharacterController* podium = homeCharacterController.Get();
    // Must come before `SelectDisplayedCharacter`, which acts on whichever hero the podium is
    // showing.
    if (podium) podium->ReplaceSpawnedCharacter(index, true);
    // Skipped when the same hero is displayed again, so its slot is not switched off and on.
    if (displayedCharacterIndex != index)
        if (CharacterSlot* old = Slot(displayedCharacterIndex)) old->SetDisplayedState(false);
    displayedCharacterIndex = index;
    slot->SetDisplayedState(true);
    PlayableCharacter* hero = charactersContainer->GetCharacter(index);
    // An owned hero is selected just by being displayed; one not owned is merely previewed.
    if (podium && hero && hero->IsUnlocked()) podium->SelectDisplayedCharacter();
    UpdateStats();
    // Runs after the selection above, so that the slots show the new selected index.
    UpdateStates();
}

void CharacterSelectionScreen::DisplayNextCharacter() {
    engine::Log::Info("Display Next Character");
    // Stops at the end and does not wrap around: with 5 heroes and index 4, the step to 5 is
    // clamped to 4 and the same hero is displayed again. With an empty roster the result is 0,
    // which `DisplayCharacter` turns away.
    DisplayCharacter(std::clamp(displayedCharacterIndex + 1, 0, std::max(0, CharacterCount() - 1)));
}

void CharacterSelectionScreen::DisplayPreviousCharacter() {
    engine::Log::Info("Display Previous Character");
    DisplayCharacter(std::clamp(displayedCharacterIndex - 1, 0, std::max(0, CharacterCount() - 1)));
}

// A negative index means the hero already on display, which suits a button that belongs to no
// slot.
void CharacterSelectionScreen::SelectCharacter(int index) {
    if (index >= 0) DisplayCharacter(index);
    if (HomeCharacterController* podium = homeCharacterController.Get()) podium->SelectDisplayedCharacter();
    UpdateStats();
    UpdateStates();
}

// The bought hero is selected at once. The upgrader got this hero through `UpdateStats`, so only
// its cost and predicted level are worked out again. The states are refreshed after a failed
// purchase too.
void CharacterSelectionScreen::AfterPurchase(bool bought) {
    if (bought) {
        if (HomeCharacterController* podium = homeCharacterController.Get()) podium->SelectDisplayedCharacter();
        if (ItemUpgrader* upgrader = itemUpgrader.Get()) {
            upgrader->CalculateUpgradeCost();
            upgrader->PredictUpgradeLevel();
        }
    }
    UpdateStates();
}

void CharacterSelectionScreen::PurchaseCharacterWithHeroMedals(int index) {
    if (index >= 0) DisplayCharacter(index);
    HomeCharacterController* podium = homeCharacterController.Get();
    // Without a podium nothing can be bought, and the call counts as a failed purchase.
    AfterPurchase(podium && podium->PurchaseDisplayedCharacterWithHeroMedals());
}

// Same path as the medal purchase, with the podium charging gems; a negative index again buys the
// hero on display.
void CharacterSelectionScreen::PurchaseCharacterWithGems(int index) {
    if (index >= 0) DisplayCharacter(index);
    HomeCharacterController* podium = homeCharacterController.Get();
    AfterPurchase(podium && podium->PurchaseDisplayedCharacterWithGems());
}

void CharacterSelectionScreen::UpdateStats() {
    PlayableCharactersContainer* roster = charactersContainer.Get();
    PlayableCharacter* hero = roster ? roster->GetCharacter(displayedCharacterIndex) : nullptr;
    // With no hero at this index, both panels keep what they showed before.
    if (!hero) return;
    if (ItemStatsDisplayer* stats = itemStatsDisplayer.Get()) stats->DisplayItemInfo(hero);
    if (ItemUpgrader* upgrader = itemUpgrader.Get()) upgrader->SetUpgradableItem(hero);
}

void CharacterSelectionScreen::UpdateStates() {
    PlayableCharactersContainer* roster = charactersContainer.Get();
    if (!roster) return;
    PlayableCharacter* displayed = roster->GetCharacter(displayedCharacterIndex);
    // The purchase buttons belong to the hero on the podium, while the loop further down sets the
    // slots for the whole roster.
    const bool showPurchase = displayed && !displayed->IsUnlocked();
    SetActive(purchaseContainerGO, showPurchase);
    if (showPurchase) {
        const FloatChange& medals = displayed->GetHeroMedalsPrice();
        const FloatChange& gems = displayed->GetGemsPrice();
        if (engine::Text* t = heroMedalsPurchaseCostTXT.Get())
            t->SetText("<size=125%>" + items::SpriteTag("hero medal") + "</size> " + Thousands(medals.GetChangeAmount(false)));
        // Built once for two places, the button and its confirmation, so both show the same price.
        const std::string gemsLabel = "<size=125%>" + items::SpriteTag("Gem") + "</size> " + Thousands(gems.GetChangeAmount(false));
        if (engine::Text* t = gemsPurchaseCostTXT.Get()) t->SetText(gemsLabel);
        if (engine::Text* t = gemsPopupPurchaseCostTXT.Get()) t->SetText(gemsLabel);
        // A currency the hero is not sold for (price 0) has no button.
        auto pulse = [](NorvoKit::ScaleToScaleMotion* motion, const FloatChange& price) {
            if (!motion) return;
            const bool sold = price.GetChangeAmount(false) > 0;
            motion->GetGameObject()->SetActive(sold);
            // The button pulses only while the price can be paid; otherwise it returns to its
            // resting pose, which also ends a pulse left from the hero shown before.
            if (sold && price.IsAffordable()) motion->Play();
            else motion->GoToNormalState();
        };
        pulse(heroMedalsPurchaseSTSMotion.Get(), medals);
        pulse(gemsPurchaseSTSMotion.Get(), gems);
    }
    const int selected = roster->GetSelectedCharacterIndex();
    // Only the first hero not owned can be bought next. With heroes 0, 1 and 3 of five owned and 1
    // selected, the slots become Purchased, Selected, Unlocked, Purchased, Locked.
    bool firstNotOwned = true;
    for (int i = 0; i < CharacterCount(); ++i) {
        CharacterSlot* slot = Slot(i);
        const PlayableCharacter* hero = roster->GetCharacter(i);
        // Skipped before the flag is touched, so a hero without a slot does not use up the single
        // `Unlocked` place.
        if (!slot || !hero) continue;
        CharacterSlot::State state = CharacterSlot::State::Locked;
        if (i == selected) state = CharacterSlot::State::Selected;
        else if (hero->IsUnlocked()) state = CharacterSlot::State::Purchased;
        else if (firstNotOwned) {
            state = CharacterSlot::State::Unlocked;
            firstNotOwned = false;
        }
        slot->SetState(state);
    }
}

void CharacterSelectionScreen::UpdateBtnHighlighterState(bool) {
    // Starts switched off, so the marker stays hidden unless the search below finds a hero, and
    // also when there is no roster.
    SetActive(btnHighlighter, false);
    const PlayableCharactersContainer* roster = charactersContainer.Get();
    if (!roster) return;
    const float medals = heroMedalSF.Get() ? heroMedalSF->GetValue() : 0;
    const float gems = gemsSF.Get() ? gemsSF->GetValue() : 0;
    for (const auto& handle : roster->characters) {
        const PlayableCharacter* hero = handle.Get();
        if (!hero || hero->IsUnlocked()) continue;
        const float medalPrice = hero->GetHeroMedalsPrice().GetChangeAmount(false);
        const float gemPrice = hero->GetGemsPrice().GetChangeAmount(false);
        // A price of 0 means not sold for that currency and must not pass as affordable. With 300
        // medals, a hero priced at 250 medals lights the marker, and one such hero is enough to
        // end the search.
        if ((medalPrice > 0 && medalPrice <= medals) || (gemPrice > 0 && gemPrice <= gems)) {
            SetActive(btnHighlighter, true);
            return;
        }
    }
}

// The slot's index, state and screen are not registered, as the screen fills them in while
// running.
ENGINE_REGISTER(CharacterSlot) {
    using T = CharacterSlot;
    type.Name("CharacterSlot")
        .Base<engine::Component>()
        .Field("portrait", &T::portrait, "the hero's portrait")
        .Field("background", &T::background, "the slot's background")
        .Field("selectedFrame", &T::selectedFrame, "shown on the selected hero")
        .Field("previewedFrame", &T::previewedFrame, "shown on the hero on display")
        .Field("selectedCheckMark", &T::selectedCheckMark, "shown on the selected hero")
        .Field("purchaseContent", &T::purchaseContent, "the slot's buy button, on the hero buyable next")
        .Field("lockedContent", &T::lockedContent, "the lock, on heroes not yet buyable")
        .Field("priceTXT", &T::priceTXT, "the medal price")
        .Field("heroBoxRTR", &T::heroBoxRTR, "moves the hero box: 0 resting, 1 on display, 2 selected")
        .Field("bgLockedColor", &T::bgLockedColor, "not read")
        .Field("bgUnlockedColor", &T::bgUnlockedColor, "the background when not on display")
        .Field("bgPurchasedColor", &T::bgPurchasedColor, "not read")
        .Field("bgSelectedColor", &T::bgSelectedColor, "not read")
        .Field("bgSelectedPreviewColor", &T::bgSelectedPreviewColor, "the background on display")
        .Method("DisplayCharacter", &T::DisplayCharacter)
        .Method("SelectCharacter", &T::SelectCharacter)
        .Method("PurchaseCharacter", &T::PurchaseCharacter);
}

// The displayed index, the listener ids and the refresh routine are running state and are left out
// here.
ENGINE_REGISTER(CharacterSelectionScreen) {
    using T = CharacterSelectionScreen;
    type.Name("CharacterSelectionScreen")
        .Base<engine::Component>()
        .Field("myUIEG", &T::myUIEG, "the screen's panel group; its show and hide drive the screen")
        .Field("charactersContainer", &T::charactersContainer, "the hero roster")
        .Field("directedCharacterSF", &T::directedCharacterSF, "a hero another screen asks to open on; -1 none")
        .Field("homeCharacterController", &T::homeCharacterController, "the podium")
        .Field("itemStatsDisplayer", &T::itemStatsDisplayer, "the hero's name, level and property rows")
        .Field("itemUpgrader", &T::itemUpgrader, "the upgrade panel")
        .Field("characterSlots", &T::characterSlots, "slot i shows roster hero i")
        .Field("lockedCharacterMsg", &T::lockedCharacterMsg, "the note on a hero not yet buyable")
        .Field("purchaseContainerGO", &T::purchaseContainerGO, "the purchase buttons, for a hero not owned")
        .Field("heroMedalsPurchaseSTSMotion", &T::heroMedalsPurchaseSTSMotion, "the medal button's pulse")
        .Field("gemsPurchaseSTSMotion", &T::gemsPurchaseSTSMotion, "the gem button's pulse")
        .Field("heroMedalsPurchaseCostTXT", &T::heroMedalsPurchaseCostTXT, "the medal price label")
        .Field("gemsPurchaseCostTXT", &T::gemsPurchaseCostTXT, "the gem price label")
        .Field("gemsPopupPurchaseCostTXT", &T::gemsPopupPurchaseCostTXT, "the gem price on the confirmation")
        .Field("heroesLayout", &T::heroesLayout, "the slot row, rebuilt when the screen opens")
        .Field("heroMedalSF", &T::heroMedalSF, "hero medals")
        .Field("gemsSF", &T::gemsSF, "gems")
        .Field("heroShardSF", &T::heroShardSF, "hero shards")
        .Field("btnHighlighter", &T::btnHighlighter, "the marker on the hero cell")
        .Event("OnCharacterDirected", &T::OnCharacterDirected)
        .Method("DisplayCharacter", &T::DisplayCharacter)
        .Method("DisplayNextCharacter", &T::DisplayNextCharacter)
        .Method("DisplayPreviousCharacter", &T::DisplayPreviousCharacter)
        .Method("SelectCharacter", &T::SelectCharacter)
        .Method("PurchaseCharacterWithHeroMedals", &T::PurchaseCharacterWithHeroMedals)
        .Method("PurchaseCharacterWithGems", &T::PurchaseCharacterWithGems)
        .Method("UpdateStates", &T::UpdateStates);
}
