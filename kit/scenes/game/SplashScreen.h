#pragma once
// SplashScreen (the game's): build index 0. It waits for the studio logo, then shows the loading
// panel with a revolver whose drum turns 60 degrees at a time and loads (then unloads) one bullet
// per turn, loads the next scene in the background (the level held open by level progression, or
// the home scene) with its activation held, fills the bar, and opens the scene through the active
// scene transition once three launch services are ready: the ad mediation SDK has started, the
// consent dialog is not on screen, and remote config has arrived or failed. With auto-open off it
// shows a tap-to-play prompt instead and opens on the tap.
//
// A launch service that never answers does not keep the game here: after servicesTimeOut seconds
// of real time at the gate the splash logs which service was missing and opens the scene anyway;
// the services go on in the background. A player reading the consent dialog is not a service that
// failed: the time-out only runs while the dialog is off screen, so the splash never carries the
// dialog into the next scene. While the logo plays, IsLogoPlaying() holds the consent dialog back
// (the ad SDK start-up waits for it), so the logo is seen before the dialog covers it. With no
// transition registered the loaded scene is activated at once.

#include <memory>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/platform/AdMediationSdk.h"
#include "engine/scene/SceneManager.h"
#include "kit/tween/MotionEquations.h"

namespace engine {
class Slider;
class UiImage;
class UIElement;
class UIElementGroup;
}  // namespace engine

class LogoManager;

class SplashScreen : public engine::Component {
public:
    float delayBeforeStartLoading = 1;        // set to 0 before loading
    float delayBeforeGoingToNextScene = 0.25f;  // seconds of game time between ready and the transition
    float revolverRotateDuration = 0.2f;      // seconds of one 60-degree turn
    float revolverCoolDown = 0.1f;            // seconds of rest after each turn
    NorvoKit::EasingType revolverRotationMotion;
    engine::Handle<engine::Slider> loadingSlider;
    engine::Handle<engine::UIElementGroup> loadingUIEG;
    engine::Handle<engine::Transform> revolver;
    std::vector<engine::Handle<engine::UIElement>> bullets;  // six, in drum order
    bool autoLoadNextScene = true;
    engine::Handle<engine::UIElement> tapToPlayUIE;
    engine::Handle<engine::UIElement> loadingBarUIE;
    float barSpeed = 1;  // set to 10000 before loading
    engine::Handle<engine::GameObject> logoObject;
    engine::Handle<LogoManager> logoManager;
    engine::AnimationClip logoAnimationClip;
    engine::Handle<engine::UiImage> loadingBackGroundImage;
    // Seconds of real time the splash waits at most for the launch services once the scene is
    // loaded, before it opens the scene without them.
    float servicesTimeOut = 10;

    // Run-time state.
    std::shared_ptr<engine::SceneLoad> asyncOp;
    bool isLoaded = false;
    bool isOpening = false;
    bool adSdkInitialized = false;
    bool remoteConfigsFetched = false;

    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The tap-to-play prompt: opens the loaded scene once, through the active transition.
    void OpenNextSceneIfLoaded();
    // The ad SDK's start-up has finished (its configuration is not read).
    void OnAdSdkInitialized(engine::AdSdkConfiguration configuration);
    // Remote config has arrived or failed.
    void OnRemoteConfigFetched();

    // True while the consent dialog is on screen.
    static bool IsConsentDialogActive();
    // True while a splash's studio logo is on screen (from the splash's first frame to the end of
    // its logo wait): the consent dialog waits for it.
    static bool IsLogoPlaying();

private:
    void EndLogo();
    bool logoPlaying_ = false;

    engine::Routine MainRoutine();
    engine::Routine RevolverRoutine();
    bool ServicesReady() const;
    void LogMissingServices() const;
};
