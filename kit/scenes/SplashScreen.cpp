/*
 * Loads the next scene in the background behind a progress bar, holds it back, and opens it under
 * the active transition. Start runs one routine that waits, picks the scene, moves the bar until
 * it is full and marks the load as ready. The opening then comes from that routine or from a call
 * to OpenIfLoaded. The steps share asyncOp, whose activation flag finally lets the new scene in.
 */
#include "kit/scenes/SplashScreen.h"

#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/time/Time.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "kit/core/Yielders.h"
#include "kit/progression/ProgressManager.h"
#include "kit/scenes/NorvoSceneManager.h"

namespace NorvoKit {

void SplashScreen::Start() { StartRoutine(MainRoutine()); }

// The text is rebuilt in a member that is cleared first, since this runs on each frame of the
// load. A prefix of "Loading " and a percent of 42 give "Loading 42%".
void SplashScreen::ShowPercent(int percent) {
    engine::Text* text = loadingPercentTXT.Get();
    if (!text) return;
    loadingPercentSB.clear();
    loadingPercentSB += loadingPercentPrefix;
    loadingPercentSB += std::to_string(percent);
    loadingPercentSB += '%';
    text->SetText(loadingPercentSB);
}

// A negative opened level number means no level is open, so the choice falls back to build index
// 1, as it does when loadOpenedScene is false.
int SplashScreen::NextSceneIndex(bool loadOpenedScene) {
    if (loadOpenedScene && ProgressManager::OpenedLevelNumber() >= 0) return ProgressManager::GetOpenedLevelIndexInBuild();
    return 1;
}

engine::Routine SplashScreen::MainRoutine() {
    if (engine::Slider* s = loadingSlider.Get()) s->SetValue(0);
    ShowPercent(0);
    co_await Yielders::GetWaitForSeconds(delayBeforeStartLoading);

    // Chosen after the delay, so a level opened during the wait is taken into account.
    sceneToLoad = NextSceneIndex(loadOpenedScene);
    asyncOp = engine::SceneManager::LoadSceneAsync(sceneToLoad);
    if (!asyncOp) co_return;  // the build list has no such scene; the engine logged it
    // Set before the first wait on the load; otherwise the new scene could replace this one before
    // the bar is full and the cover is in place.
    asyncOp->allowSceneActivation = false;

    float value = 0;
    do {
        // A held load stops at 0.9: that is a full bar.
        float target = engine::Mathf::Clamp01(engine::Mathf::InverseLerp(0, 0.9f, asyncOp->progress));
        // The bar trails the load at a limited speed: with barSpeed 0.5 and a frame of 0.02
        // seconds it moves at most 0.01, so filling it takes at least two seconds even when the
        // load is quicker. A progress of 0.45 gives a target of 0.5.
        if (barSpeed > 0.001f) value = engine::Mathf::MoveTowards(value, target, barSpeed * engine::Time::DeltaTime());
        else value = target;
        if (engine::Slider* s = loadingSlider.Get()) s->SetValue(value);
        ShowPercent(engine::Mathf::RoundToInt(value * 100));
        co_await engine::NextFrame{};
    } while (value < 1);

    if (engine::Slider* s = loadingSlider.Get()) s->SetValue(1);
    ShowPercent(100);
    // Set before the last delay, so an outside call to OpenIfLoaded already works during that
    // wait.
    isLoaded = true;
    co_await Yielders::GetWaitForSeconds(delayBeforeGoingToNextScene);

    // Listeners run before the routine starts any opening of its own.
    OnReadyToOpen.Invoke();
    if (loadSceneOnFinish) OpenIfLoaded();
}

// A call before the load is ready is dropped and not remembered, so the caller has to ask again.
void SplashScreen::OpenIfLoaded() {
    if (!isLoaded) return;
    isOpening = true;
    PlayInThenOpen(asyncOp);
}

void SplashScreen::OpenLoadedScene(const std::shared_ptr<engine::SceneLoad>& load) {
    if (load) load->allowSceneActivation = true;
    // The active transition is looked up again, since it may have changed or gone while In was
    // playing.
    if (SceneManagement::SceneTransition* t = SceneManagement::NorvoSceneManager::GetActiveTransition()) t->Out(nullptr);
}

void SplashScreen::PlayInThenOpen(const std::shared_ptr<engine::SceneLoad>& load) {
    SceneManagement::SceneTransition* transition = SceneManagement::NorvoSceneManager::GetActiveTransition();
    if (!transition || transition->IsDestroyed()) {
        // No cover to play: the loaded scene opens at once, as the scene manager's own loads do.
        OpenLoadedScene(load);
        return;
    }
    // The callback holds the shared load and not this component, so it does not depend on the
    // splash object staying alive.
    transition->In([load] { OpenLoadedScene(load); });
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::SplashScreen) {
    using T = NorvoKit::SplashScreen;
    type.Name("NorvoKit.SplashScreen")
        .Base<engine::Component>()
        .Field("loadingSlider", &T::loadingSlider, "the loading bar (optional)")
        .Field("loadingPercentTXT", &T::loadingPercentTXT, "the percentage text (optional)")
        .Field("loadingPercentPrefix", &T::loadingPercentPrefix, "text before the percentage")
        .Field("delayBeforeStartLoading", &T::delayBeforeStartLoading, "seconds before the background load starts")
        .Field("delayBeforeGoingToNextScene", &T::delayBeforeGoingToNextScene, "seconds between a full bar and the opening")
        .Field("barSpeed", &T::barSpeed, "bar units per second; 0.001 or less shows the raw load progress")
        .Field("loadSceneOnFinish", &T::loadSceneOnFinish, "open the scene once it is ready")
        .Field("loadOpenedScene", &T::loadOpenedScene, "load the level held open by level progression")
        .Event("OnReadyToOpen", &T::OnReadyToOpen)
        .Method("OpenIfLoaded", &T::OpenIfLoaded);
}
