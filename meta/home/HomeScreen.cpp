/*
 * Drives the arena selector of the home view: a turntable of dioramas with ground colours, a name,
 * a best time, lock panels and Play buttons. The opening choice, the next and previous buttons,
 * showing the view again and unlocking an arena all go through SelectLevel, which sets the index
 * and lock flags first and then lets the update methods read them. Turns, colour fades and name
 * changes run as routines, and each is stopped before its successor starts. PlaySelectedLevel
 * either spends keys to open the next arena or loads the level. Indices count from 0 while level
 * numbers, used for progress and saved times, count from 1.
 */
#include "meta/home/HomeScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/loc/GameLocalization.h"
#include "engine/math/Mathf.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "kit/core/CompactRoutines.h"
#include "kit/progression/ProgressManager.h"
#include "level/arenas/ArenaManager.h"
#include "meta/items/NumberText.h"
#include "meta/presentation/DynamicCurrencyBarFetcher.h"
#include "meta/presentation/NoteSystem.h"
#include "services/analytics/AnalyticsManager.h"

namespace {

void ShowNote(const NorvoKit::LocalizedString& text) {
    if (NoteSystem* note = NoteSystem::Instance.Get()) note->Display(text.GetLocalizedString(), HomeScreen::kNoteSeconds);
}

void SetActive(const engine::Handle<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.Get()) o->SetActive(active);
}

}  // namespace

// Runs before any selection made in Start. Lowering levelsCount keeps the next button inside the
// list: a count of 6 with 5 arenas becomes 5, so the last index it can reach is 4.
void HomeScreen::Awake() {
    if (levelsCount > ArenaCount()) {
        engine::Log::Warning("HomeScreen: levelsCount " + std::to_string(levelsCount) + " is above the " +
                             std::to_string(ArenaCount()) + " arenas listed; lowered to " + std::to_string(ArenaCount()));
        levelsCount = ArenaCount();
    }
    // Every diorama but the selected one (the first at this point) starts switched off.
    for (int i = 0; i < ArenaCount(); ++i) SetActive(levelsData[i].environmentHolder, i == curLevelIndex);
    if (engine::Localization* loc = engine::GameLocalization::Current()) {
        // The callback holds a handle instead of a bare pointer, so a locale change that reaches
        // it after the screen is gone does nothing.
        engine::Handle<HomeScreen> self(this);
        localeListener_ = loc->AddChangeListener([self](const std::string&) {
            if (HomeScreen* h = self.Get()) h->OnLocaleChanged();
        });
    }
}

void HomeScreen::OnDestroy() {
    // An id of 0 means no listener was added, which happens when there was no localization at
    // Awake.
    if (localeListener_)
        if (engine::Localization* loc = engine::GameLocalization::Find()) loc->RemoveChangeListener(localeListener_);
    localeListener_ = 0;
}

void HomeScreen::Start() {
    // The selector opens on the arena played last, unless an arena was chosen before this first
    // frame (a caller that selects as the scene opens keeps its choice).
    started_ = true;
    // SelectLevel sets this flag on every call, so an earlier selection is not overwritten by the
    // last opened level. started_ is already true by now, so later showings of the view still
    // refresh it.
    if (selectedBeforeStart_) return;
    const int lastOpened = NorvoKit::ProgressManager::GetLastOpenedLevelIndexInBuild();
    int index = 0;
    // A negative build index means no level was opened, and arena 0 is used. Otherwise the first
    // level's build index is the offset: with the first level at 2 and the last opened at 4, the
    // index is 2, the third arena.
    if (lastOpened >= 0) {
        index = lastOpened - NorvoKit::ProgressManager::GetFirstLevelIndexInBuild();
        // The count is tested first because clamping to an upper bound of -1 would not be a valid
        // range; an empty list is reported by SelectLevel instead.
        if (ArenaCount() > 0 && (index < 0 || index >= ArenaCount())) {
            engine::Log::Warning("HomeScreen: the last opened level " + std::to_string(index + 1) +
                                 " has no arena; the selector opens on the nearest one");
            index = std::clamp(index, 0, ArenaCount() - 1);
        }
    }
    SelectLevel(index, true);
}

void HomeScreen::OnEnable() {
    if (engine::UIElementGroup* group = homeUIEG.Get()) {
        shownListener_ = group->OnShowStarted.AddListener(this, &HomeScreen::OnHomeShown);
        hiddenListener_ = group->OnHideStarted.AddListener(this, &HomeScreen::OnHomeHidden);
    }
}

void HomeScreen::OnDisable() {
    if (engine::UIElementGroup* group = homeUIEG.Get()) {
        group->OnShowStarted.RemoveListener(shownListener_);
        group->OnHideStarted.RemoveListener(hiddenListener_);
    }
    shownListener_ = hiddenListener_ = 0;
}

// Selecting the same arena again re-reads progress and the saved best time, and fetches the key
// bar that OnHomeHidden gave up. It is instant, so nothing animates while the view opens.
void HomeScreen::OnHomeShown() {
    // Before the first frame the opening selection is still to come.
    if (started_) SelectLevel(curLevelIndex, true);
}

void HomeScreen::OnHomeHidden() {
    // Uses the same controller id as the fetch in SelectLevel, so the bar requested there is the
    // one given up here.
    if (DynamicCurrencyBarFetcher* bars = DynamicCurrencyBarFetcher::Instance.Get())
        bars->AbandonBar(kBarControllerId, arenaKeysSF.Get());
}

// Clearing the handle makes a second call harmless: both SelectLevel and the end of a turn call
// this, and whichever comes later finds nothing to switch off.
void HomeScreen::SwitchOffPreviousEnvironment() {
    SetActive(prevLevelEnvironmentHolder, false);
    prevLevelEnvironmentHolder = {};
}

// Order matters here: the outgoing arena is noted while curLevelIndex still points at it, then the
// index and lock flags change, and only then are the visuals and panels updated from them. An
// index outside the list is moved to the nearest arena, so 7 of 5 arenas becomes 4.
void HomeScreen::SelectLevel(int levelIndex, bool instant) {
    selectedBeforeStart_ = true;
    if (ArenaCount() == 0) {
        engine::Log::Error("HomeScreen: no arena is listed in levelsData");
        return;
    }
    if (levelIndex < 0 || levelIndex >= ArenaCount()) {
        engine::Log::Warning("HomeScreen: arena " + std::to_string(levelIndex) + " is not listed; the nearest is selected");
        levelIndex = std::clamp(levelIndex, 0, ArenaCount() - 1);
    }
    // A turn that did not finish leaves the arena it turned away from on.
    SwitchOffPreviousEnvironment();
    if (curLevelIndex >= 0 && curLevelIndex < std::min(levelsCount, ArenaCount())) {
        const LevelsData& old = levelsData[curLevelIndex];
        if (engine::ParticleSystem* p = old.particles.Get()) p->Stop();
        // In an animated turn the outgoing diorama stays on so that it can be seen turning away;
        // the end of UpdateRotation switches it off.
        if (!instant && curLevelIndex != levelIndex) {
            prevLevelEnvironmentHolder = old.environmentHolder;
            prevLevelEffects = old.particles;
        }
    }
    const int latest = NorvoKit::ProgressManager::LatestLevelNumber();
    curLevelIndex = levelIndex;
    // With a latest level number of 3, indices 0 to 2 are open. Index 3 is level 4, both locked
    // and unlockable, while index 4 is locked and not yet unlockable.
    selectedLevelIsLocked = levelIndex + 1 > latest;
    selectedLevelIsUnlockable = levelIndex == latest;
    const LevelsData& arena = levelsData[curLevelIndex];

    // These four take no arena argument and read curLevelIndex, so they have to come after the
    // assignment above.
    UpdateColors(instant);
    UpdateRotation(instant);
    UpdateName(instant);
    UpdateBestTime(instant);

    DynamicCurrencyBarFetcher* bars = DynamicCurrencyBarFetcher::Instance.Get();
    // The key price and the key bar matter only for the one arena that can be unlocked next; on
    // any other arena the bar is given up.
    if (selectedLevelIsUnlockable) {
        if (engine::Text* keys = requiredKeysText.Get()) keys->SetText(RequiredKeysText(arena.requirement.GetChangeAmount(false)));
        if (bars) bars->FetchBar(kBarControllerId, arenaKeysSF.Get());
    } else if (bars) {
        bars->AbandonBar(kBarControllerId, arenaKeysSF.Get());
    }

    // An unlockable arena is also locked, so all three groups show for it. An arena further on
    // shows the first two, and an open arena shows none.
    ShowElements(lockedUIEs, selectedLevelIsLocked, instant);
    ShowElements(lockedOrUnlockableUIEs, selectedLevelIsLocked, instant);
    ShowElements(unlockableUIEs, selectedLevelIsUnlockable, instant);
    for (int i = 0; i < ArenaCount(); ++i) {
        engine::UIElement* play = levelsData[i].playBTNUIE.Get();
        if (!play) continue;
        if (i == curLevelIndex && !selectedLevelIsLocked) {
            // Last among its siblings, the button is drawn over the other arenas' buttons, which
            // may still be playing their hide animation.
            play->GetTransform()->SetAsLastSibling();
            // Hiding at once first lets the animated Show start from the hidden state, even when
            // the button is already on screen.
            if (!instant) play->Hide(true);
            play->Show(instant);
        } else if (play->IsVisible()) {
            play->Hide(instant);
        }
    }

    // Stop, called earlier, ends the emission but lets live particles finish; clearing them here
    // removes the old arena's particles before the new ones begin.
    if (engine::ParticleSystem* p = prevLevelEffects.Get()) p->StopAndClear();
    prevLevelEffects = {};
    SetActive(arena.environmentHolder, true);
    if (engine::ParticleSystem* p = arena.particles.Get()) p->Play();

    // The limit is levelsCount, not the number of arenas listed. With a count of 5 the next button
    // goes dead at index 4, matching the test in SelectNextLevel.
    if (engine::Button* next = nextBTN.Get()) next->interactable = curLevelIndex < levelsCount - 1;
    if (engine::Button* prev = prevBTN.Get()) prev->interactable = curLevelIndex > 0;
    prevSelectedLevelIsLocked = selectedLevelIsLocked;
    // Raised last, so listeners find the index, the lock flags and the panels already set for the
    // new arena.
    OnLevelSelected.Invoke();
}

// Stops at the last reachable arena instead of wrapping round. The check stays here as well as on
// the button, since the method can also be called by name.
void HomeScreen::SelectNextLevel() {
    if (curLevelIndex < levelsCount - 1) SelectLevel(curLevelIndex + 1, false);
}

void HomeScreen::SelectPreviousLevel() {
    if (curLevelIndex > 0) SelectLevel(curLevelIndex - 1, false);
}

void HomeScreen::ShowElements(const std::vector<engine::Handle<engine::UIElement>>& elements, bool show, bool instant) {
    for (const auto& handle : elements)
        if (engine::UIElement* e = handle.Get()) {
            // An animated hide is skipped for an element that is already hidden, so it does not
            // play its exit again. An instant call goes through regardless and forces the state.
            if (show) e->Show(instant);
            else if (instant || e->IsVisible()) e->Hide(instant);
        }
}

void HomeScreen::UpdateRotation(bool instant) {
    engine::Transform* holder = levelsHolder.Get();
    if (!holder) return;
    // Each arena has a fixed angle: at 72 degrees per arena, index 2 stands at 144.
    const float target = static_cast<float>(degreeBetweenLevels) * static_cast<float>(curLevelIndex);
    // Stopping the old turn keeps two routines from writing the rotation at once. Its end step is
    // not relied on for cleanup, because SelectLevel has already switched off the diorama it was
    // leaving.
    if (levelRotatingEnum.IsValid()) StopRoutine(levelRotatingEnum);
    levelRotatingEnum = {};
    if (instant) {
        holder->SetLocalRotation(engine::Quaternion::Euler(0, target, 0));
        return;
    }
    // The vertical angle turns the shorter way round, overshoots and settles.
    const float start = holder->LocalRotation().EulerAngles().y;
    const float delta = engine::Mathf::DeltaAngle(start, target);
    engine::Handle<engine::Transform> turned(holder);
    engine::Handle<HomeScreen> self(this);
    levelRotatingEnum = NorvoKit::CompactRoutines::StartCompactRoutine(
        this, 0, rotationDuration,
        [turned, start, delta](float t) {
            if (engine::Transform* h = turned.Get())
                h->SetLocalRotation(engine::Quaternion::Euler(
                    0, start + delta * NorvoKit::MotionEquations::EaseOutElastic(t, kTurnElasticity), 0));
        },
        {},
        [self, turned, target] {
            // Sets the exact angle, so no remainder of the elastic curve is left, and then
            // switches off the diorama that has turned out of view.
            if (engine::Transform* h = turned.Get()) h->SetLocalRotation(engine::Quaternion::Euler(0, target, 0));
            if (HomeScreen* h = self.Get()) {
                h->SwitchOffPreviousEnvironment();
                h->levelRotatingEnum = {};
            }
        });
}

engine::Color HomeScreen::GroundColor() const {
    const engine::ShapeRenderer* ground = groundMeshRenderer.Get();
    return ground ? ground->color : engine::Color::White();
}

void HomeScreen::SetColors(engine::Color ground, engine::Color patches, engine::Color dunes) {
    if (engine::ShapeRenderer* g = groundMeshRenderer.Get()) g->color = ground;
    for (const auto& p : patchesMeshRenderers)
        if (engine::ShapeRenderer* r = p.Get()) r->color = patches;
    for (const auto& d : dunesMeshRenderers)
        if (engine::ShapeRenderer* r = d.Get()) r->color = dunes;
}

// The fade starts from the colours on the renderers, not from the previous arena's data, so a
// change made halfway through a fade continues from what is on screen.
void HomeScreen::UpdateColors(bool instant) {
    if (colorChangingEnum.IsValid()) StopRoutine(colorChangingEnum);
    colorChangingEnum = {};
    const LevelsData& arena = levelsData[curLevelIndex];
    if (instant) {
        SetColors(arena.groundColor, arena.patchesColor, arena.dunesColor);
        return;
    }
    // The first renderer stands for its whole list, because SetColors paints all of a list alike.
    // An empty list gives white, which is never seen as there is nothing to paint.
    auto first = [](const std::vector<engine::Handle<engine::ShapeRenderer>>& list) {
        const engine::ShapeRenderer* r = list.empty() ? nullptr : list.front().Get();
        return r ? r->color : engine::Color::White();
    };
    const engine::Color g0 = GroundColor(), p0 = first(patchesMeshRenderers), d0 = first(dunesMeshRenderers);
    const engine::Color g1 = arena.groundColor, p1 = arena.patchesColor, d1 = arena.dunesColor;
    engine::Handle<HomeScreen> self(this);
    const NorvoKit::EasingType ease = colorChangingEaseType;
    colorChangingEnum = NorvoKit::CompactRoutines::StartCompactRoutine(
        this, 0, colorChangingDuration,
        [self, ease, g0, p0, d0, g1, p1, d1](float t) {
            const float e = NorvoKit::MotionEquations::GetEaseFloat(t, ease);
            // Unclamped blending keeps the overshoot of easings that pass 1: from 0.2 to 0.6 at an
            // eased value of 1.1, a channel reaches 0.64 before it settles.
            if (HomeScreen* h = self.Get())
                h->SetColors(engine::Color::LerpUnclamped(g0, g1, e), engine::Color::LerpUnclamped(p0, p1, e),
                             engine::Color::LerpUnclamped(d0, d1, e));
        },
        {},
        [self, g1, p1, d1] {
            if (HomeScreen* h = self.Get()) {
                // Writes the exact target colours whatever value the easing ended on, and clears
                // the handle so the next change does not stop a finished routine.
                h->SetColors(g1, p1, d1);
                h->colorChangingEnum = {};
            }
        });
}

// An animated change hides the panel, waits out the hide, swaps the text and shows the panel
// again. Stopping the pending change first keeps an earlier arena's name from appearing late when
// the player steps through quickly.
void HomeScreen::UpdateName(bool instant) {
    if (nameChangingEnum.IsValid()) StopRoutine(nameChangingEnum);
    nameChangingEnum = {};
    const std::string text = levelsData[curLevelIndex].name();
    engine::UIElement* panel = levelNameUIE.Get();
    if (instant || !panel) {
        if (engine::Text* t = levelNameTXT.Get()) t->SetText(text);
        if (panel) panel->Show(true);
        return;
    }
    panel->Hide(false);
    nameChangingEnum = StartRoutine(ChangeName(text, panel->TotalHideTime()));
}

// The text is taken by value because the routine resumes after UpdateName has returned, when a
// reference to its local string would dangle. The handles are read after the wait for a similar
// reason: the objects may be gone by then.
engine::Routine HomeScreen::ChangeName(std::string text, float hideSeconds) {
    co_await engine::WaitForSeconds(hideSeconds);
    if (engine::Text* t = levelNameTXT.Get()) t->SetText(text);
    if (engine::UIElement* panel = levelNameUIE.Get()) panel->Show(false);
    nameChangingEnum = {};
}

void HomeScreen::OnLocaleChanged() {
    // With no arena listed, this returns before levelsData is indexed. The new name is written
    // straight into the label, without the hide and show of a selection.
    if (curLevelIndex < 0 || curLevelIndex >= ArenaCount()) return;
    if (engine::Text* t = levelNameTXT.Get()) t->SetText(levelsData[curLevelIndex].name());
}

void HomeScreen::UpdateBestTime(bool instant) {
    engine::UIElement* panel = bestTimeUIE.Get();
    // Saved times are keyed by level number, so index 2 reads the key ending in 3. An arena with
    // no saved time hides the panel and leaves the old digits untouched behind it.
    const std::string key = kBestTimeKeyPrefix + std::to_string(curLevelIndex + 1);
    if (!engine::PlayerPrefs::HasKey(key)) {
        if (panel && (instant || panel->IsVisible())) panel->Hide(instant);
        return;
    }
    if (panel && (instant || !panel->IsVisible())) panel->Show(instant);
    if (NorvoKit::TimerDisplayer* display = bestTimeDisplayer.Get())
        display->UpdateTime(static_cast<double>(engine::PlayerPrefs::GetFloat(key)));
}

// The amount comes first and the key's sprite follows in the same string, enlarged to 120 percent,
// so number and icon stay together in one label.
std::string HomeScreen::RequiredKeysText(float amount) const {
    // The closing size tag after the icon has no opening partner; the rich text drops it.
    return items::NumberText(amount) + "<size=120%><sprite=\"" + keyTextIconId + "\" index=0></size></size>";
}

// Completed means a later level is already open. With a latest level number of 3, levels 1 and 2
// are completed, while level 3 is unlocked but not completed.
bool HomeScreen::IsSelectedLevelCompleted() const {
    return curLevelIndex + 1 < NorvoKit::ProgressManager::LatestLevelNumber();
}

bool HomeScreen::IsSelectedLevelUnlocked() const {
    return curLevelIndex + 1 <= NorvoKit::ProgressManager::LatestLevelNumber();
}

// Takes a level number, not an index, and returns false outside 1 to the arena count. It checks
// only the price; whether the arena is next in line is a separate question put to ArenaManager.
bool HomeScreen::IsLevelRequirementFulfilled(int lvlNum) const {
    if (lvlNum < 1 || lvlNum > ArenaCount()) return false;
    return levelsData[lvlNum - 1].requirement.IsAffordable();
}

void HomeScreen::SetCurGameModeIndex(int index) {
    if (NorvoKit::ScriptableFloat* mode = gameModeSF.Get()) mode->Set(static_cast<float>(index));
}

// Without the shared value this reports 0, the waves mode; a fractional value is cut down to a
// whole number.
int HomeScreen::GetCurGameModeIndex() const {
    NorvoKit::ScriptableFloat* mode = gameModeSF.Get();
    return mode ? static_cast<int>(mode->GetValue()) : 0;
}

// A locked arena is never loaded by the same press: the call either explains what is missing or
// unlocks the arena and returns, and a further press plays it.
void HomeScreen::PlaySelectedLevel() {
    if (ArenaCount() == 0) return;
    const int levelNumber = curLevelIndex + 1;
    if (!IsSelectedLevelUnlocked()) {
        const FloatChange& keys = levelsData[curLevelIndex].requirement;
        // Being next in line is checked before the price, so a player on a far-off arena is told
        // that it is locked and not that keys are short.
        if (!ArenaManager::IsArenaUnlockable(levelNumber)) {
            ShowNote(lockedAreaMsg);
        } else if (!keys.IsAffordable()) {
            ShowNote(requiredKeysMsg);
        } else {
            // Keys are taken only after both checks have passed. Without an ArenaManager the
            // progress is advanced directly, so the keys still buy the unlock.
            if (NorvoKit::ScriptableFloat* currency = keys.GetFloat()) currency->Deduct(keys.GetChangeAmount(false), false);
            if (ArenaManager* arenas = ArenaManager::Instance.Get()) arenas->UnlockNextArena();
            else NorvoKit::ProgressManager::UnlockNextLevel();
            // Selecting the same index again recomputes the lock flags from the new progress,
            // which swaps the lock panels for the Play button before the celebration plays.
            SelectLevel(curLevelIndex, true);
            if (NorvoKit::TransToTransMotion* celebration = unlockedNewAreaTransMotion.Get()) celebration->Play();
        }
        return;
    }
    // The arena choice and the attempt are recorded before LoadLevel, which comes last because it
    // leaves this screen.
    if (ArenaManager* arenas = ArenaManager::Instance.Get()) arenas->SelectArena(levelNumber);
    if (AnalyticsManager* analytics = AnalyticsManager::Instance.Get()) analytics->AddAttempt(levelNumber);
    NorvoKit::ProgressManager::LoadLevel(levelNumber);
}

// The mode has to be set before PlaySelectedLevel, which may start loading the level at once. It
// stays set even when the arena turns out to be locked.
void HomeScreen::PlayWaves() {
    SetCurGameModeIndex(0);
    PlaySelectedLevel();
}

bool HomeScreen::IsCurrentLockStateEqualsPreviousLockState() const {
    return selectedLevelIsLocked == prevSelectedLevelIsLocked;
}

void HomeScreen::UpdateCurrentLevelUnlockableUI(bool instant) {
    if (IsCurrentLockStateEqualsPreviousLockState()) return;
    const std::string caption = (selectedLevelIsUnlockable ? unlockText : playText).GetLocalizedString();
    if (playUnlockBtnTextChangingEnum.IsValid()) StopRoutine(playUnlockBtnTextChangingEnum);
    playUnlockBtnTextChangingEnum = {};
    engine::UIElement* panel = playUnlockTextUIE.Get();
    if (instant || !panel) {
        if (engine::Text* t = playUnlockText.Get()) t->SetText(caption);
        if (panel) panel->Show(true);
        return;
    }
    panel->Hide(false);
    playUnlockBtnTextChangingEnum = StartRoutine(ChangeCaption(caption, panel->TotalHideTime()));
}

engine::Routine HomeScreen::ChangeCaption(std::string text, float hideSeconds) {
    co_await engine::WaitForSeconds(hideSeconds);
    if (engine::Text* t = playUnlockText.Get()) t->SetText(text);
    if (engine::UIElement* panel = playUnlockTextUIE.Get()) panel->Show(false);
    playUnlockBtnTextChangingEnum = {};
}

// An entry carries no level number; its place in levelsData gives it, entry 0 being level 1.
// Reordering entries therefore also changes which arena a saved best time or unlock belongs to.
ENGINE_REGISTER(LevelsData) {
    using T = LevelsData;
    type.Name("LevelsData")
        .Field("Name", &T::Name, "the arena's name")
        .Field("environmentHolder", &T::environmentHolder, "the arena's diorama on the turntable")
        .Field("groundColor", &T::groundColor, "the ground's colour for this arena")
        .Field("patchesColor", &T::patchesColor, "the ground patches' colour")
        .Field("dunesColor", &T::dunesColor, "the dunes' colour")
        .Field("particles", &T::particles, "the arena's particles, playing while it is selected")
        .Field("playBTNUIE", &T::playBTNUIE, "the arena's Play button")
        .Field("requirement", &T::requirement, "the keys that unlock the arena");
}

// Of the selection's run-time state, curLevelIndex is registered here but the lock flags are not;
// SelectLevel works those out again from progress on each call.
ENGINE_REGISTER(HomeScreen) {
    using T = HomeScreen;
    type.Name("HomeScreen")
        .Base<engine::Component>()
        .Field("levelsCount", &T::levelsCount, "arenas reachable with the next and previous buttons")
        .Field("levelsHolder", &T::levelsHolder, "the turntable")
        .Field("degreeBetweenLevels", &T::degreeBetweenLevels, "turn per arena about the vertical axis, degrees")
        .Field("levelsData", &T::levelsData, "one entry per arena, in level order")
        .Field("gameModeSF", &T::gameModeSF, "the game mode the level's mode switch reads: 0 waves, 1 endless")
        .Field("arenaKeysSF", &T::arenaKeysSF, "the arena-key currency")
        .Field("groundMeshRenderer", &T::groundMeshRenderer, "the ground")
        .Field("patchesMeshRenderers", &T::patchesMeshRenderers, "the ground patches")
        .Field("dunesMeshRenderers", &T::dunesMeshRenderers, "the dunes")
        .Field("rotationDuration", &T::rotationDuration, "seconds of a turn")
        .Field("rotationEasingType", &T::rotationEasingType, "not read: the turn eases out elastically")
        .Field("colorChangingDuration", &T::colorChangingDuration, "seconds of a colour change")
        .Field("colorChangingEaseType", &T::colorChangingEaseType, "easing of the colour change")
        .Field("homeUIEG", &T::homeUIEG, "the home view's panel group")
        .Field("nextBTN", &T::nextBTN, "the next-arena button")
        .Field("prevBTN", &T::prevBTN, "the previous-arena button")
        .Field("levelNameTXT", &T::levelNameTXT, "the arena's name")
        .Field("levelNameUIE", &T::levelNameUIE, "the name panel")
        .Field("bestTimeUIE", &T::bestTimeUIE, "the best-time panel")
        .Field("bestTimeDisplayer", &T::bestTimeDisplayer, "shows the best time")
        .Field("lockedAreaMsg", &T::lockedAreaMsg, "the note on a locked arena")
        .Field("lockedUIEs", &T::lockedUIEs, "shown for a locked arena")
        .Field("unlockableUIEs", &T::unlockableUIEs, "shown for the arena that keys unlock next")
        .Field("lockedOrUnlockableUIEs", &T::lockedOrUnlockableUIEs, "shown for either")
        .Field("requiredKeysText", &T::requiredKeysText, "the key price")
        .Field("requiredKeysMsg", &T::requiredKeysMsg, "the note when keys are missing")
        .Field("playText", &T::playText, "the play caption")
        .Field("unlockText", &T::unlockText, "the unlock caption")
        .Field("playUnlockTextUIE", &T::playUnlockTextUIE, "the play-or-unlock caption's panel")
        .Field("playUnlockText", &T::playUnlockText, "the play-or-unlock caption")
        .Field("unlockedNewAreaTransMotion", &T::unlockedNewAreaTransMotion, "the celebration after an unlock")
        .Field("keyTextIconId", &T::keyTextIconId, "the key's sprite name in rich text")
        .Field("curLevelIndex", &T::curLevelIndex, "run time: the selected arena")
        .Event("OnLevelSelected", &T::OnLevelSelected)
        .Method("PlaySelectedLevel", &T::PlaySelectedLevel)
        .Method("PlayWaves", &T::PlayWaves)
        .Method("SetCurGameModeIndex", &T::SetCurGameModeIndex)
        .Method("SelectNextLevel", &T::SelectNextLevel)
        .Method("SelectPreviousLevel", &T::SelectPreviousLevel)
        .Method("UpdateCurrentLevelUnlockableUI", &T::UpdateCurrentLevelUnlockableUI);
}
