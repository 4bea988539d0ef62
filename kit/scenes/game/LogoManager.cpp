/*
 * Fades one image by writing an alpha value to it each frame, or skips the fade and switches
 * scenes directly. The fade's routine samples the curve, writes through SetLogoAlpha and makes the
 * same scene switch as its last step.
 */
#include "kit/scenes/game/LogoManager.h"

#include "engine/data/Registry.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Graphic.h"
#include "kit/core/Yielders.h"

void LogoManager::StartSecondLogo() {
    if (useSecondLogo) StartRoutine(SecondLogoRoutine());
    else if (loadNextScene) engine::SceneManager::LoadScene(nextSceneBuildIndex);
}

void LogoManager::SetLogoAlpha(float alpha) {
    // The whole colour is replaced, so any tint on the image becomes white.
    if (engine::Graphic* g = secondLogoImage.Get()) g->color = engine::Color{1, 1, 1, alpha};
}

engine::Routine LogoManager::SecondLogoRoutine() {
    float elapsed = 0;
    SetLogoAlpha(1);
    // A length of zero skips the loop, so the division below never meets it. At the default 1.5 s,
    // 0.75 s elapsed samples the curve at 0.5.
    while (elapsed < secondLogoLength) {
        SetLogoAlpha(logoAlphaCurve.Evaluate(elapsed / secondLogoLength));
        elapsed += engine::Time::DeltaTime();
        co_await NorvoKit::Yielders::EndOfFrame();
    }
    // The loop's last sample falls short of 1, so the curve's end value is written here.
    SetLogoAlpha(logoAlphaCurve.Evaluate(1));
    if (loadNextScene) engine::SceneManager::LoadScene(nextSceneBuildIndex);
}

ENGINE_REGISTER(LogoManager) {
    type.Name("LogoManager")
        .Base<engine::Component>()
        .Field("nextSceneBuildIndex", &LogoManager::nextSceneBuildIndex, "scene switched to when loadNextScene is on")
        .Field("secondLogoLength", &LogoManager::secondLogoLength, "seconds of the second logo's fade")
        .Field("secondLogoImage", &LogoManager::secondLogoImage, "the second logo")
        .Field("logoAlphaCurve", &LogoManager::logoAlphaCurve, "the second logo's opacity over normalised time")
        .Field("useSecondLogo", &LogoManager::useSecondLogo, "play the second logo")
        .Field("loadNextScene", &LogoManager::loadNextScene, "switch scenes at the end, without a transition")
        .Method("StartSecondLogo", &LogoManager::StartSecondLogo);
}
