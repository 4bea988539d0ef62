/*
 * Keeps the nightmare button's lock and best-wave badge in step with the arena selected on the
 * HomeScreen, and starts the endless mode from it. PlayMode sets the game mode, then plays at once
 * or goes through ShowEffect, whose colour transition calls back to start the level.
 * ChangeNightmareActivation uses the same transition without a callback, to switch the look and
 * store the choice. Both share one routine handle, so a new transition replaces one still fading.
 */
#include "meta/home/NightmareModeActivator.h"

#include <algorithm>
#include <string>

#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/fx/RenderSettings.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/text/Format.h"
#include "engine/time/Time.h"
#include "meta/home/HomeScreen.h"
#include "meta/presentation/NoteSystem.h"

namespace {
void SetVisible(engine::UIElement* element, bool visible, bool immediate) {
    if (!element) return;
    if (visible) element->Show(immediate);
    else element->Hide(immediate);
}
void SetObjectActive(const engine::Handle<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.Get()) o->SetActive(active);
}
}  // namespace

// The HomeScreen must be found here, since OnEnable subscribes through this handle. The badge is
// hidden first, so it stays hidden if no HomeScreen turns up and the refresh returns early.
void NightmareModeActivator::Awake() {
    if (engine::World* world = engine::World::Current())
        if (HomeScreen* home = world->FindObjectOfType<HomeScreen>(true)) homeScreen = engine::Handle<HomeScreen>(home);
    if (engine::UIElement* badge = bestScoreUIE.Get()) badge->Hide(true);
    RefreshNightmareButtonVisibility(true);
}

void NightmareModeActivator::OnEnable() {
    if (HomeScreen* home = homeScreen.Get()) selectedListener_ = home->OnLevelSelected.AddListener(this, &NightmareModeActivator::OnLevelSelected);
}

void NightmareModeActivator::OnDisable() {
    if (HomeScreen* home = homeScreen.Get()) home->OnLevelSelected.RemoveListener(selectedListener_);
    selectedListener_ = 0;
}

void NightmareModeActivator::OnLevelSelected() { RefreshNightmareButtonVisibility(false); }

// Runs at creation without animation and again on each arena selection. It only reads the
// HomeScreen's state, so curLevelIndex must already be the new one when OnLevelSelected fires.
void NightmareModeActivator::RefreshNightmareButtonVisibility(bool immediate) {
    HomeScreen* home = homeScreen.Get();
    if (!home) return;
    const bool completed = home->IsSelectedLevelCompleted();
    const int index = home->curLevelIndex;
    // 0 stands for no score: it remains when the arena has no entry in the list or the entry's
    // handle is empty. With two entries, index 2 leaves it at 0 and the badge hides.
    float best = 0;
    if (index >= 0 && index < static_cast<int>(levelsHighScore.size()))
        if (NorvoKit::ScriptableFloat* score = levelsHighScore[static_cast<size_t>(index)].Get()) best = score->GetValue();
    if (best != 0) {
        SetBestScoreTxt(best);
        // A score alone is not enough; the badge also needs the arena to be completed.
        SetVisible(bestScoreUIE.Get(), completed, immediate);
    } else {
        SetVisible(bestScoreUIE.Get(), false, immediate);
    }
    SetVisible(lockedBTNUIE.Get(), !completed, immediate);
}

void NightmareModeActivator::SetBestScoreTxt(float bestScore) {
    if (engine::Text* text = bestScoreTxt.Get()) text->SetText(engine::Format("{0} {1}", waveLabel.GetLocalizedString(), bestScore));
}

void NightmareModeActivator::PlayMode() {
    HomeScreen* home = homeScreen.Get();
    if (!home) return;
    // An arena not yet completed gets the note and nothing else; the game mode stays as it was.
    if (!home->IsSelectedLevelCompleted()) {
        if (NoteSystem* note = NoteSystem::Instance.Get()) note->Display(lockedNightmareMsg.GetLocalizedString(), kNoteSeconds);
        return;
    }
    // Mode 1 is endless. It has to be set before PlaySelectedLevel, which takes no mode of its
    // own, and before the effect, which may take seconds.
    home->SetCurGameModeIndex(1);
    const engine::Handle<HomeScreen> target = homeScreen;
    // Captures a handle rather than the raw pointer, because the call may come after the
    // transition and playDelay, when the HomeScreen could be gone; then nothing is played.
    auto play = [target] {
        if (HomeScreen* h = target.Get()) h->PlaySelectedLevel();
    };
    if (!showEffect) play();
    else ShowEffect(play);
}

// Switches the scene to its transition state: camera on, main UI hiding, touches blocked. Nothing
// here switches these back, as the callback is expected to leave the home by loading the level.
void NightmareModeActivator::ShowEffect(std::function<void()> onCompleted) {
    SetObjectActive(vCam, true);
    if (engine::UIElementGroup* main = mainUIEG.Get()) main->Hide(false);
    SetObjectActive(touchBlocker, true);
    SetObjectActive(nightmareGO, true);
    StartTransition(defaultFogColor, nightmareFogColor, defaultSkyColor, nightmareSkyColor, std::move(onCompleted));
}

void NightmareModeActivator::ChangeNightmareActivation(bool isActivated) {
    // Asking for the current state does nothing, so the fade does not replay and the preference is
    // not rewritten.
    if (isActivated == isNightmareEnabled) return;
    // One preference per arena, by zero-based index: the third arena uses "Lvl_2_mode". Index 0
    // stands in when there is no HomeScreen.
    const std::string key = "Lvl_" + std::to_string(homeScreen.Get() ? homeScreen->curLevelIndex : 0) + "_mode";
    if (isActivated) {
        SetObjectActive(nightmareGO, true);
        engine::PlayerPrefs::SetInt(key, 1);
        StartTransition(defaultFogColor, nightmareFogColor, defaultSkyColor, nightmareSkyColor, {});
    } else {
        engine::RenderSettings::SetFogColor(defaultFogColor);
        SetObjectActive(nightmareGO, false);
        engine::PlayerPrefs::SetInt(key, 0);
        StartTransition(nightmareFogColor, defaultFogColor, nightmareSkyColor, defaultSkyColor, {});
    }
    isNightmareEnabled = isActivated;
}

void NightmareModeActivator::StartTransition(engine::Color fogFrom, engine::Color fogTo, engine::Color skyFrom, engine::Color skyTo,
                                             std::function<void()> onCompleted) {
    // Two fades at once would overwrite each other's fog and sky every frame. Stopping the old one
    // also drops its callback if it had not finished fading.
    if (transitionEnum_.IsValid()) StopRoutine(transitionEnum_);
    transitionEnum_ = StartRoutine(Transition(fogFrom, fogTo, skyFrom, skyTo, std::move(onCompleted)));
}

// The parameters are taken by value because the coroutine outlives the call that started it;
// references to the caller's arguments could dangle after the first wait.
engine::Routine NightmareModeActivator::Transition(engine::Color fogFrom, engine::Color fogTo, engine::Color skyFrom,
                                                   engine::Color skyTo, std::function<void()> onCompleted) {
    // With an effectDuration of 2, an elapsed 0.5 gives t = 0.25, a quarter of the way. A duration
    // of 0 or less skips the loop, and the end colours appear at once.
    for (float elapsed = 0; elapsed < effectDuration;) {
        const float t = effectDuration > 0 ? std::clamp(elapsed / effectDuration, 0.0f, 1.0f) : 1.0f;
        ApplyColors(engine::Color::Lerp(fogFrom, fogTo, t), engine::Color::Lerp(skyFrom, skyTo, t));
        co_await engine::NextFrame{};
        elapsed += engine::Time::DeltaTime();
    }
    // The loop stops short of t = 1, so the final colours are set exactly here.
    ApplyColors(fogTo, skyTo);
    // Cleared before the wait, so a transition started during playDelay does not stop this routine
    // and the callback still runs.
    transitionEnum_ = {};
    if (onCompleted) {
        co_await engine::WaitForSeconds(playDelay);
        onCompleted();
    }
}

// Fog is a global render setting while the sky is one renderer's tint, so the fog still changes
// when no sky renderer is wired.
void NightmareModeActivator::ApplyColors(engine::Color fog, engine::Color sky) {
    engine::RenderSettings::SetFogColor(fog);
    if (engine::ShapeRenderer* skyRenderer = skySpriteRenderer.Get()) skyRenderer->color = sky;
}

ENGINE_REGISTER(NightmareModeActivator) {
    using T = NightmareModeActivator;
    type.Name("NightmareModeActivator")
        .Base<engine::Component>()
        .Field("showEffect", &T::showEffect, "play the colour transition before starting the endless mode")
        .Field("effectDuration", &T::effectDuration, "seconds of a colour transition")
        .Field("playDelay", &T::playDelay, "seconds between the end of the transition and the level load")
        .Field("defaultFogColor", &T::defaultFogColor, "fog of the normal look")
        .Field("nightmareFogColor", &T::nightmareFogColor, "fog of the nightmare look")
        .Field("defaultSkyColor", &T::defaultSkyColor, "sky tint of the normal look")
        .Field("nightmareSkyColor", &T::nightmareSkyColor, "sky tint of the nightmare look")
        .Field("skySpriteRenderer", &T::skySpriteRenderer, "the home scene's sky")
        .Field("nightmareGO", &T::nightmareGO, "decoration shown in the nightmare look")
        .Field("vCam", &T::vCam, "camera switched on for the transition")
        .Field("levelsHighScore", &T::levelsHighScore, "best endless wave per level")
        .Field("bestScoreUIE", &T::bestScoreUIE, "best-wave badge")
        .Field("bestScoreTxt", &T::bestScoreTxt, "best-wave text")
        .Field("lockedBTNUIE", &T::lockedBTNUIE, "the locked look of the nightmare button")
        .Field("touchBlocker", &T::touchBlocker, "blocks input during the transition")
        .Field("mainUIEG", &T::mainUIEG, "the home screen's main UI")
        .Field("lockedNightmareMsg", &T::lockedNightmareMsg, "the note on a level not yet completed")
        .Field("waveLabel", &T::waveLabel, "the word for wave")
        .Method("PlayMode", &T::PlayMode)
        .Method("ChangeNightmareActivation", &T::ChangeNightmareActivation)
        .Method("ToggleNightmareActivation", &T::ToggleNightmareActivation);
}
