/*
 * Runs the secondary-weapon page: a row of slots, a stand that holds one visible model, and a
 * stats and upgrade panel. Start binds the slots to the roster, and each show of the panel then
 * puts weapon 0 under view. A slot passes its index back to the screen, where DisplayWeapon
 * changes the view and SelectWeapon also refills the stats and upgrade panels. The screen's
 * selectedWeaponIndex is the weapon under view, locked or not, while the stand keeps its own
 * selection, which changes only when the weapon on it is unlocked.
 */
#include "meta/home/SecondaryWeaponsUpgradeScreen.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/loc/GameLocalization.h"
#include "engine/text/Format.h"
#include "engine/ui/LayoutGroup.h"
#include "kit/audio/SFXPlayer.h"
#include "meta/presentation/DynamicCurrencyBarFetcher.h"

namespace {

// Empty handles are skipped, so callers need no check of their own.
void SetActive(const engine::Handle<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.Get()) o->SetActive(active);
}

// Returns 0 when there is no localization, the value StopListeningToLocale takes as nothing to
// remove. The new locale's name is dropped because the callbacks read their strings afresh.
int ListenToLocale(std::function<void()> onChange) {
    engine::Localization* loc = engine::GameLocalization::Current();
    return loc ? loc->AddChangeListener([onChange = std::move(onChange)](const std::string&) { onChange(); }) : 0;
}

// Takes the id by reference and zeroes it, so a second call does nothing.
void StopListeningToLocale(int& id) {
    if (id)
        if (engine::Localization* loc = engine::GameLocalization::Find()) loc->RemoveChangeListener(id);
    id = 0;
}

}  // namespace

// ---- HomeSecondaryWeaponsController ------------------------------------------------------------

void HomeSecondaryWeaponsController::Awake() { ReplaceSpawnedWeapon(0, false); }

// The index alone is not enough to skip the work: after DespawnLoadedWeapon it still matches while
// the model is inactive, and the call must bring the model back. The unnamed flag has no effect.
void HomeSecondaryWeaponsController::ReplaceSpawnedWeapon(int newWeaponIndex, bool) {
    const engine::GameObject* shown = displayedWeapon.Get();
    if (newWeaponIndex == displayedWeaponIndex && shown && shown->ActiveInHierarchy()) return;
    // Hiding comes first because SpawnWeapon may return this same cached model, and hiding it
    // afterwards would leave the stand empty.
    DespawnLoadedWeapon();
    displayedWeapon = SpawnWeapon(newWeaponIndex, false);
}

// Models are made once per index and then switched on and off: viewing 0, 1 and 0 again creates
// two models, not three. Returns null when the weapon has no look or the model can't be made.
engine::GameObject* HomeSecondaryWeaponsController::SpawnWeapon(int weaponIndex, bool) {
    // The index and data are recorded before any model is found, so SelectWeapon can test the lock
    // even of a weapon that has no model.
    displayedWeaponIndex = weaponIndex;
    const SecondaryWeaponsContainer* roster = secondaryWeaponsContainer.Get();
    SecondaryWeaponData* weapon = roster ? roster->GetWeapon(weaponIndex) : nullptr;
    displayedWeaponData = weapon;
    // A cached handle whose model is gone falls through, and the new model takes over its entry.
    if (auto found = loadedWeapons.find(weaponIndex); found != loadedWeapons.end())
        if (engine::GameObject* model = found->second.Get()) {
            model->SetActive(true);
            return model;
        }
    engine::Template* look = weapon ? weapon->GetWeaponSelectionGO() : nullptr;
    if (!look) return nullptr;
    engine::GameObject* model = engine::Instantiate(look, spawnPoint.Get());
    if (!model) return nullptr;
    // The model is a child of spawnPoint, so a zero local position and no local rotation line it
    // up with the stand.
    model->GetTransform()->SetLocalPosition({0, 0, 0});
    model->GetTransform()->SetLocalRotation(engine::Quaternion::Identity());
    loadedWeapons[weaponIndex] = model;
    return model;
}

// Only deactivates the model; it stays in loadedWeapons for the next view.
void HomeSecondaryWeaponsController::DespawnLoadedWeapon() {
    if (engine::GameObject* model = displayedWeapon.Get()) model->SetActive(false);
}

// The lock tested is that of the weapon on the stand, not one looked up from weaponIndex, so the
// caller must display that weapon first. A refusal keeps the earlier selection.
void HomeSecondaryWeaponsController::SelectWeapon(int weaponIndex) {
    const SecondaryWeaponData* shown = displayedWeaponData.Get();
    if (!shown || !shown->IsUnlocked()) {
        engine::Log::Info("You need to unlock this weapon before selecting it.");
        return;
    }
    selectedWeaponIndex = weaponIndex;
}

// Brings the stand back from a weapon that was only viewed. With weapon 1 selected and locked
// weapon 3 on the stand, this shows 1 again.
void HomeSecondaryWeaponsController::SpawnSelectedWeapon() {
    const engine::GameObject* shown = displayedWeapon.Get();
    if (selectedWeaponIndex == displayedWeaponIndex && shown && shown->ActiveInHierarchy()) return;
    ReplaceSpawnedWeapon(selectedWeaponIndex, false);
}

// ---- SecondaryWeaponHomeScreenSlot -------------------------------------------------------------

void SecondaryWeaponHomeScreenSlot::OnEnable() {
    // The callback holds a handle instead of a raw pointer, so a slot that no longer exists is
    // skipped.
    engine::Handle<SecondaryWeaponHomeScreenSlot> self(this);
    localeListener_ = ListenToLocale([self] {
        if (SecondaryWeaponHomeScreenSlot* s = self.Get()) s->WriteUnlockLine();
    });
    // The language may have changed while the slot was disabled and not listening, so the line is
    // written again here.
    WriteUnlockLine();
}

void SecondaryWeaponHomeScreenSlot::OnDisable() { StopListeningToLocale(localeListener_); }

// Does nothing until SetWeapon has supplied a weapon, which lets OnEnable run on a slot that is
// not bound yet.
void SecondaryWeaponHomeScreenSlot::WriteUnlockLine() {
    const SecondaryWeaponData* weapon = thisWeapon.Get();
    engine::Text* line = unlockAtLevelText.Get();
    if (weapon && line) line->SetText(engine::Format("{0} {1}", lvlLabel.GetLocalizedString(), weapon->GetUnlockLevel()));
}

// Binds the slot to one roster entry. The index is kept because the slot's buttons report it to
// the screen. A weapon without item data leaves the portrait as it was.
void SecondaryWeaponHomeScreenSlot::SetWeapon(SecondaryWeaponData* weapon, SecondaryWeaponsUpgradeScreen* screen, int index) {
    thisWeapon = weapon;
    secondaryWeaponsUpgradeScreen = screen;
    myIndex = index;
    WriteUnlockLine();
    if (engine::UiImage* p = portrait.Get())
        if (const ItemData* item = weapon ? weapon->GetItemData() : nullptr) p->sprite = item->itemIcon;
}

// Selected shares the unlocked background and differs only by the check mark. The view frame is
// left to SetDisplayedState, so a locked weapon can be under view as well.
void SecondaryWeaponHomeScreenSlot::SetState(State state) {
    if (engine::UiImage* bg = background.Get()) bg->color = state == State::Locked ? bgLockedColor : bgUnlockedColor;
    SetActive(lockedContent, state == State::Locked);
    SetActive(selectedCheckMark, state == State::Selected);
}

void SecondaryWeaponHomeScreenSlot::SetDisplayedState(bool displayed) {
    SetActive(selectedFrame, displayed);
    if (NorvoKit::UI::RectToRect* box = heroBoxRTR.Get()) box->GoToRect(displayed ? 1 : 0);
}

// The slot changes nothing itself; the screen updates both the old and the new slot, which keeps
// one frame lit. Unforced, so pressing the slot already under view is ignored.
void SecondaryWeaponHomeScreenSlot::DisplayWeapon() {
    if (SecondaryWeaponsUpgradeScreen* screen = secondaryWeaponsUpgradeScreen.Get()) screen->DisplayWeapon(myIndex, false);
}

void SecondaryWeaponHomeScreenSlot::SelectWeapon() {
    if (SecondaryWeaponsUpgradeScreen* screen = secondaryWeaponsUpgradeScreen.Get()) screen->SelectWeapon(myIndex, false);
}

void SecondaryWeaponStatSlot::SetValue(const std::string& value) {
    if (engine::Text* t = statValueText.Get()) t->SetText(value);
}

// ---- SecondaryWeaponsUpgradeScreen -------------------------------------------------------------

SecondaryWeaponData* SecondaryWeaponsUpgradeScreen::Weapon(int index) const {
    const SecondaryWeaponsContainer* roster = secondaryWeaponsContainer.Get();
    return roster ? roster->GetWeapon(index) : nullptr;
}

// Any index outside the list gives null, so callers can pass one that stands for no weapon.
SecondaryWeaponHomeScreenSlot* SecondaryWeaponsUpgradeScreen::Slot(int index) const {
    return index >= 0 && index < static_cast<int>(secondaryWeaponsSlots.size()) ? secondaryWeaponsSlots[index].Get() : nullptr;
}

// The panel group's events, rather than this component's own enabling, start and end a visit. The
// listener ids are kept for OnDisable to remove.
void SecondaryWeaponsUpgradeScreen::OnEnable() {
    if (engine::UIElementGroup* group = myUIEG.Get()) {
        showListener_ = group->OnShowStarted.AddListener(this, &SecondaryWeaponsUpgradeScreen::OnScreenShow);
        hideListener_ = group->OnHideStarted.AddListener(this, &SecondaryWeaponsUpgradeScreen::OnScreenHide);
    }
    engine::Handle<SecondaryWeaponsUpgradeScreen> self(this);
    localeListener_ = ListenToLocale([self] {
        if (SecondaryWeaponsUpgradeScreen* s = self.Get()) s->OnSelectedLocaleChanged({});
    });
}

void SecondaryWeaponsUpgradeScreen::OnDisable() {
    if (engine::UIElementGroup* group = myUIEG.Get()) {
        group->OnShowStarted.RemoveListener(showListener_);
        group->OnHideStarted.RemoveListener(hideListener_);
    }
    showListener_ = hideListener_ = 0;
    StopListeningToLocale(localeListener_);
}

// Slots already under the holder are used in child order, and more are made from the template when
// they run out. With 3 placed slots and 5 weapons, weapons 0 to 2 take the placed ones and 3 and 4
// get new ones.
void SecondaryWeaponsUpgradeScreen::Start() {
    engine::Transform* holder = secondaryWeaponHomeScreenSlotsHolder.Get();
    // Collected before the loop below creates any, since new slots join the same holder.
    std::vector<SecondaryWeaponHomeScreenSlot*> placed;
    if (holder)
        for (size_t i = 0; i < holder->ChildCount(); ++i)
            if (auto* slot = holder->GetChild(i)->GetGameObject()->GetComponent<SecondaryWeaponHomeScreenSlot>())
                placed.push_back(slot);
    const SecondaryWeaponsContainer* roster = secondaryWeaponsContainer.Get();
    const int count = roster ? roster->GetWeaponCount() : 0;
    for (int i = 0; i < count; ++i) {
        SecondaryWeaponHomeScreenSlot* slot = i < static_cast<int>(placed.size()) ? placed[i] : nullptr;
        if (!slot) {
            engine::GameObject* made = secondaryWeaponHomeScreenSlotTemplate.Get()
                                           ? engine::Instantiate(secondaryWeaponHomeScreenSlotTemplate.Get(), holder)
                                           : nullptr;
            slot = made ? made->GetComponent<SecondaryWeaponHomeScreenSlot>() : nullptr;
            if (!slot) {
                engine::Log::Error("SecondaryWeaponsUpgradeScreen: no slot for weapon " + std::to_string(i) +
                                   " (the slot template is missing or has no SecondaryWeaponHomeScreenSlot)");
                continue;
            }
        }
        slot->SetWeapon(roster->GetWeapon(i), this, i);
        // Added in roster order because UpdateStates pairs Slot(i) with Weapon(i).
        secondaryWeaponsSlots.push_back(slot);
    }
}

void SecondaryWeaponsUpgradeScreen::OnScreenShow() {
    // OnScreenHide gives the bar back with the same id and currency, so the two calls must keep
    // matching.
    if (DynamicCurrencyBarFetcher* bars = DynamicCurrencyBarFetcher::Instance.Get()) bars->FetchBar(kBarControllerId, scrapSF.Get());
    if (engine::ScrollRect* scroll = scrollRect.Get()) scroll->SetHorizontalNormalizedPosition(0);
    // A second show during the routine's waits would otherwise run it twice and raise
    // OnWeaponDirected twice.
    if (showRoutine_.IsValid()) StopRoutine(showRoutine_);
    showRoutine_ = StartRoutine(ShowFirstWeapon());
}

// Waits past the frame in which the show began, then rebuilds the row's layout before moving any
// slot's box or choosing a weapon.
engine::Routine SecondaryWeaponsUpgradeScreen::ShowFirstWeapon() {
    co_await engine::EndOfFrame{};
    co_await engine::NextFrame{};
    if (engine::RectTransform* layout = secondaryWeaponLayout.Get()) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(layout);
    // Sets each slot's frame, not just the last one viewed, so that only slot 0 is lit at the
    // start of a visit.
    for (int i = 0; i < static_cast<int>(secondaryWeaponsSlots.size()); ++i)
        if (SecondaryWeaponHomeScreenSlot* slot = Slot(i)) slot->SetDisplayedState(i == 0);
    // Forced because weapon 0 may still be the current index from the last visit; an unforced call
    // would return without refilling the stats and upgrade panels.
    SelectWeapon(0, true);
    UpdateStates();
    // Cleared before the event, so a listener that shows the screen again doesn't stop the routine
    // that is calling it.
    showRoutine_ = {};
    OnWeaponDirected.Invoke();
}

void SecondaryWeaponsUpgradeScreen::OnScreenHide() {
    if (DynamicCurrencyBarFetcher* bars = DynamicCurrencyBarFetcher::Instance.Get()) bars->AbandonBar(kBarControllerId, scrapSF.Get());
}

// Only the panel of the weapon under view is rewritten here; each slot listens for the locale
// itself.
void SecondaryWeaponsUpgradeScreen::OnSelectedLocaleChanged(const std::string&) { UpdateStatsSlots(); }

// Works from the remembered link rather than the current weapon, so the listener is taken off the
// link it was added to.
void SecondaryWeaponsUpgradeScreen::StopListeningToLevelUp() {
    if (ScriptableFloatsEquationLink* link = listenedLink_.Get()) link->OnLevelUp.RemoveListener(levelUpListener_);
    listenedLink_ = {};
    levelUpListener_ = 0;
}

// Puts a weapon under view without refilling the stats or upgrade panels. Unforced calls ignore
// negative indexes and the weapon already shown; forced ones still need a weapon at that index.
void SecondaryWeaponsUpgradeScreen::DisplayWeapon(int weaponIndex, bool forced) {
    if (!forced && (weaponIndex < 0 || weaponIndex == selectedWeaponIndex)) return;
    SecondaryWeaponData* weapon = Weapon(weaponIndex);
    // Leaves before anything is changed, so a bad index keeps the current view and its level-up
    // listener.
    if (!weapon) return;
    // Must come before the new listener is added. A forced call for the same weapon would
    // otherwise listen twice and play the sound twice for one level.
    StopListeningToLevelUp();
    HomeSecondaryWeaponsController* stand = homeSecondaryWeaponsController.Get();
    // The stand must hold the new weapon before its SelectWeapon is called below, as that tests
    // the lock of the displayed weapon.
    if (stand) stand->ReplaceSpawnedWeapon(weaponIndex, true);
    if (selectedWeaponIndex != weaponIndex)
        if (SecondaryWeaponHomeScreenSlot* old = Slot(selectedWeaponIndex)) old->SetDisplayedState(false);
    selectedWeaponIndex = weaponIndex;
    if (ScriptableFloatsEquationLink* link = weapon->PointsToLevelEquationLink()) {
        listenedLink_ = link;
        levelUpListener_ = link->OnLevelUp.AddListener(this, &SecondaryWeaponsUpgradeScreen::OnSelectedWeaponLevelUp);
    }
    if (SecondaryWeaponHomeScreenSlot* slot = Slot(weaponIndex)) slot->SetDisplayedState(true);
    // Viewing an unlocked weapon selects it at once. Going from unlocked 1 to locked 3 leaves the
    // screen's index at 3 and the stand's selection at 1.
    if (stand && weapon->IsUnlocked()) stand->SelectWeapon(weaponIndex);
    UpdateStates();
}

// Does what DisplayWeapon does and then fills the stats and upgrade panels. The test has to come
// before that call, which sets selectedWeaponIndex to the new weapon.
void SecondaryWeaponsUpgradeScreen::SelectWeapon(int weaponIndex, bool forced) {
    if (!forced && (weaponIndex < 0 || weaponIndex == selectedWeaponIndex)) return;
    DisplayWeapon(weaponIndex, forced);
    // For a locked weapon the stand logs a message and keeps its earlier selection.
    if (HomeSecondaryWeaponsController* stand = homeSecondaryWeaponsController.Get()) stand->SelectWeapon(weaponIndex);
    UpdateStatsSlots();
    UpdateStates();
    // Read through selectedWeaponIndex, not the argument: if DisplayWeapon refused the index, the
    // upgrade panel stays with the weapon still under view. Locked weapons are passed on too.
    if (SecondaryWeaponData* weapon = Weapon(selectedWeaponIndex))
        if (ItemUpgrader* upgrader = itemUpgrader.Get()) upgrader->SetUpgradableItem(weapon);
}

void SecondaryWeaponsUpgradeScreen::DisplayNextWeapon() {
    // The max keeps the upper bound at 0 or more; an empty roster would give -1, and std::clamp
    // requires the low bound not to exceed the high one.
    const int last = std::max(0, (secondaryWeaponsContainer.Get() ? secondaryWeaponsContainer->GetWeaponCount() : 0) - 1);
    // At the end the index stays put and DisplayWeapon ignores it: with 4 weapons, 3 + 1 is
    // clamped to 3, already shown.
    DisplayWeapon(std::clamp(selectedWeaponIndex + 1, 0, last), false);
}

void SecondaryWeaponsUpgradeScreen::DisplayPreviousWeapon() {
    const int last = std::max(0, (secondaryWeaponsContainer.Get() ? secondaryWeaponsContainer->GetWeaponCount() : 0) - 1);
    // The row does not wrap: from weapon 0, -1 is clamped to 0 and nothing changes.
    DisplayWeapon(std::clamp(selectedWeaponIndex - 1, 0, last), false);
}

// Adds expTest points while the whole part of the level is below the cap: with a cap of 5, level 4
// gets points and level 5 gets none.
void SecondaryWeaponsUpgradeScreen::UpgradeSelectedWeapon() {
    SecondaryWeaponData* weapon = Weapon(selectedWeaponIndex);
    NorvoKit::ScriptableFloat* level = weapon ? weapon->EvolutionLevelSF() : nullptr;
    if (!weapon || !level) return;
    // A weapon without a cap (-1) is never below it.
    if (static_cast<int>(level->GetValue()) < weapon->LevelCap()) weapon->AddEvolutionPoints(static_cast<float>(expTest));
}

// Reads the locks afresh and passes only Locked or Unlocked, so check marks are switched off here.
// Slots without a weapon are left alone.
void SecondaryWeaponsUpgradeScreen::UpdateStates() {
    for (int i = 0; i < static_cast<int>(secondaryWeaponsSlots.size()); ++i) {
        SecondaryWeaponHomeScreenSlot* slot = Slot(i);
        const SecondaryWeaponData* weapon = Weapon(i);
        if (slot && weapon)
            slot->SetState(weapon->IsUnlocked() ? SecondaryWeaponHomeScreenSlot::State::Unlocked
                                                : SecondaryWeaponHomeScreenSlot::State::Locked);
    }
}

// Refills the panel for the weapon under view and shows exactly one of the locked and unlocked
// parts. With no weapon the panel keeps its last content.
void SecondaryWeaponsUpgradeScreen::UpdateStatsSlots() {
    SecondaryWeaponData* weapon = Weapon(selectedWeaponIndex);
    if (!weapon) return;
    if (ItemStatsDisplayer* stats = itemStatsDisplayer.Get()) stats->DisplayItemInfo(weapon);
    const bool locked = !weapon->IsUnlocked();
    // The level line is written only for a locked weapon; otherwise its old text remains.
    if (locked)
        if (engine::Text* line = unlockAtLevelText.Get())
            line->SetText(lvlLabel.GetLocalizedString() + " " + std::to_string(weapon->GetUnlockLevel()));
    SetActive(lockedGO, locked);
    SetActive(unlockedGO, !locked);
}

// Runs only for the weapon under view, as DisplayWeapon moves the listener along. The counter
// rises even when no clip is set.
void SecondaryWeaponsUpgradeScreen::OnSelectedWeaponLevelUp() {
    ++upgradeSoundsPlayed;
    if (upgradeSFX.Clip().IsSet()) NorvoKit::SFXPlayer::Play(upgradeSFX, false);
}

ENGINE_REGISTER(HomeSecondaryWeaponsController) {
    using T = HomeSecondaryWeaponsController;
    type.Name("HomeSecondaryWeaponsController")
        .Base<engine::Component>()
        .Field("secondaryWeaponsContainer", &T::secondaryWeaponsContainer, "the secondary-weapon roster")
        .Field("navigationBar", &T::navigationBar, "not read")
        .Field("navigationBarShopIndex", &T::navigationBarShopIndex, "not read")
        .Field("spawnPoint", &T::spawnPoint, "the stand")
        .Method("SpawnSelectedWeapon", &T::SpawnSelectedWeapon)
        .Method("DespawnLoadedWeapon", &T::DespawnLoadedWeapon);
}

// DisplayWeapon and SelectWeapon take no arguments, as the slot supplies its own index.
ENGINE_REGISTER(SecondaryWeaponHomeScreenSlot) {
    using T = SecondaryWeaponHomeScreenSlot;
    type.Name("SecondaryWeaponHomeScreenSlot")
        .Base<engine::Component>()
        .Field("portrait", &T::portrait, "the weapon's icon")
        .Field("background", &T::background, "the slot's background")
        .Field("selectedFrame", &T::selectedFrame, "shown on the weapon under view")
        .Field("selectedCheckMark", &T::selectedCheckMark, "shown on a selected slot")
        .Field("lockedContent", &T::lockedContent, "the lock and unlock level of a locked weapon")
        .Field("heroBoxRTR", &T::heroBoxRTR, "moves the weapon box: 0 resting, 1 under view")
        .Field("unlockAtLevelText", &T::unlockAtLevelText, "the unlock level line")
        .Field("lvlLabel", &T::lvlLabel, "the word before the level number")
        .Field("bgLockedColor", &T::bgLockedColor, "the background of a locked weapon")
        .Field("bgUnlockedColor", &T::bgUnlockedColor, "the background of an unlocked weapon")
        .Field("bgSelectedColor", &T::bgSelectedColor, "not read")
        .Field("bgSelectedPreviewColor", &T::bgSelectedPreviewColor, "not read")
        .Method("DisplayWeapon", &T::DisplayWeapon)
        .Method("SelectWeapon", &T::SelectWeapon);
}

ENGINE_REGISTER(SecondaryWeaponStatSlot) {
    using T = SecondaryWeaponStatSlot;
    type.Name("SecondaryWeaponStatSlot")
        .Base<engine::Component>()
        .Field("statValueText", &T::statValueText, "the stat's text")
        .Method("SetValue", &T::SetValue);
}

// The name SelectWeapon is bound to SelectWeaponByIndex, not to the two-argument SelectWeapon used
// in the code above.
ENGINE_REGISTER(SecondaryWeaponsUpgradeScreen) {
    using T = SecondaryWeaponsUpgradeScreen;
    type.Name("SecondaryWeaponsUpgradeScreen")
        .Base<engine::Component>()
        .Field("expTest", &T::expTest, "experience the developer upgrade adds")
        .Field("myUIEG", &T::myUIEG, "the screen's panel group; its show and hide drive the screen")
        .Field("scrollRect", &T::scrollRect, "the slot row's scroll view")
        .Field("secondaryWeaponsContainer", &T::secondaryWeaponsContainer, "the roster")
        .Field("homeSecondaryWeaponsController", &T::homeSecondaryWeaponsController, "the model stand")
        .Field("secondaryWeaponHomeScreenSlotTemplate", &T::secondaryWeaponHomeScreenSlotTemplate,
               "made for weapons beyond the slots placed in the scene")
        .Field("itemStatsDisplayer", &T::itemStatsDisplayer, "name, description, level and stat rows")
        .Field("itemUpgrader", &T::itemUpgrader, "the upgrade panel")
        .Field("secondaryWeaponLayout", &T::secondaryWeaponLayout, "the row's layout, rebuilt on show")
        .Field("secondaryWeaponHomeScreenSlotsHolder", &T::secondaryWeaponHomeScreenSlotsHolder, "parent of the slots")
        .Field("unlockedGO", &T::unlockedGO, "shown for an unlocked weapon under view")
        .Field("lockedGO", &T::lockedGO, "shown for a locked weapon under view")
        .Field("unlockAtLevelText", &T::unlockAtLevelText, "the locked weapon's unlock level")
        .Field("lvlLabel", &T::lvlLabel, "the word before the level number")
        .Field("scrapSF", &T::scrapSF, "the upgrade currency")
        .Field("upgradeSFX", &T::upgradeSFX, "played when the weapon under view levels up")
        .Event("OnWeaponDirected", &T::OnWeaponDirected)
        .Method("DisplayNextWeapon", &T::DisplayNextWeapon)
        .Method("DisplayPreviousWeapon", &T::DisplayPreviousWeapon)
        .Method("UpgradeSelectedWeapon", &T::UpgradeSelectedWeapon)
        .Method("SelectWeapon", &T::SelectWeaponByIndex)
        .Method("UpdateStates", &T::UpdateStates);
}
