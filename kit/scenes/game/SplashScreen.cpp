/*
 * Runs the launch as one routine: the logo wait, hooking up the services, the background load with
 * its bar, a gate, then the opening of the scene. The ad SDK and remote config answer through
 * callbacks that set flags, and the gate polls those flags once a frame together with the consent
 * dialog. A second routine turns the drum alongside it. The kit's splash class supplies the choice
 * of scene and the transition, and a file-wide count answers whether a logo is playing without
 * needing a splash object.
 */
#include "kit/scenes/game/SplashScreen.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Launch.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/platform/ConsentModule.h"
#include "engine/text/Format.h"
#include "engine/time/Time.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/Yielders.h"
#include "kit/scenes/SplashScreen.h"
#include "kit/scenes/game/LogoManager.h"
#include "services/remoteconfig/RemoteConfigHandler.h"

namespace {
// Splash screens whose logo is on screen (one in the game; a count so a second one in a test
// cannot clear the first one's).
int logosPlaying = 0;

// A runtime ends without switching its objects off: a splash still on its logo then would hold the
// next runtime's consent dialog back for good.
[[maybe_unused]] const bool registeredEnd = engine::LaunchHooks::Register(
    engine::LaunchStage::RuntimeEnded, [] { logosPlaying = 0; }, "SplashScreen.ForgetLogos");
}  // namespace

void SplashScreen::Start() {
    // The flag records that this splash has added itself to the count, and EndLogo relies on it to
    // take that one away again.
    logoPlaying_ = true;
    ++logosPlaying;
    StartRoutine(MainRoutine());
}

// A splash switched off or gone mid-logo no longer holds the dialog back.
void SplashScreen::OnDisable() { EndLogo(); }
void SplashScreen::OnDestroy() { EndLogo(); }

void SplashScreen::EndLogo() {
    // The routine, OnDisable and OnDestroy can each get here for the same splash; the flag lets
    // only the first call lower the count.
    if (!logoPlaying_) return;
    logoPlaying_ = false;
    --logosPlaying;
}

bool SplashScreen::IsLogoPlaying() { return logosPlaying > 0; }

void SplashScreen::OnAdSdkInitialized(engine::AdSdkConfiguration) { adSdkInitialized = true; }

void SplashScreen::OnRemoteConfigFetched() { remoteConfigsFetched = true; }

bool SplashScreen::IsConsentDialogActive() {
    engine::ConsentModule* consent = engine::ConsentModule::Current();
    // With no consent module there is no dialog to wait for, so the answer is false.
    return consent && consent->IsActive();
}

bool SplashScreen::ServicesReady() const {
    // The two flags stay set once raised, but the dialog is asked afresh on each call, so a dialog
    // that opens late closes the gate again.
    return adSdkInitialized && !IsConsentDialogActive() && remoteConfigsFetched;
}

void SplashScreen::LogMissingServices() const {
    std::string missing;
    // Puts ", " before each reason except the first, so two missing services read as one list.
    auto add = [&](const char* what) { missing += missing.empty() ? what : std::string(", ") + what; };
    if (!adSdkInitialized) add("the ad SDK has not started");
    if (IsConsentDialogActive()) add("the consent dialog is still open");
    if (!remoteConfigsFetched) add("remote config has not arrived");
    engine::Log::Warning("Splash: the launch services were not ready after " +
                             engine::Format("{0} s", servicesTimeOut) + " (" + missing +
                             "); opening the next scene without them",
                         this);
}

engine::Routine SplashScreen::MainRoutine() {
    // The logo.
    if (engine::UiImage* background = loadingBackGroundImage.Get()) background->GetGameObject()->SetActive(false);
    float logoWait = logoAnimationClip.length;
    // The second logo's length is added whenever a manager is assigned: a 2 s clip with the
    // default 1.5 s gives a wait of 3.5 s.
    if (LogoManager* logos = logoManager.Get()) logoWait += logos->secondLogoLength;
    co_await NorvoKit::Yielders::GetWaitForSeconds(logoWait);
    EndLogo();

    // The launch services: each answers through a flag the gate below polls.
    if (engine::AdMediationSdk* sdk = engine::AdMediationSdk::Current()) {
        // An SDK that started during the logo is taken from its state, since a listener added now
        // could miss an event already raised. With no SDK at all the flag stays false and the gate
        // runs to its time-out.
        if (sdk->IsInitialized()) OnAdSdkInitialized(sdk->Configuration());
        else sdk->Initialized.AddListener(this, &SplashScreen::OnAdSdkInitialized);
    }
    if (RemoteConfigHandler* config = RemoteConfigHandler::Instance.Get()) {
        // Same pattern as for the ad SDK: read the finished state first, subscribe only if the
        // answer is still to come.
        if (config->configsInitialized) OnRemoteConfigFetched();
        else config->OnRemoteConfigsFetched.AddListener(this, &SplashScreen::OnRemoteConfigFetched);
    } else {
        engine::Log::Error("Splash: there is no remote-config handler; remote config is counted as missing", this);
    }

    // The loading panel.
    if (engine::GameObject* logo = logoObject.Get()) logo->SetActive(false);
    if (engine::UiImage* background = loadingBackGroundImage.Get()) background->GetGameObject()->SetActive(true);
    if (engine::UIElementGroup* panel = loadingUIEG.Get()) panel->Show();
    StartRoutine(RevolverRoutine());

    delayBeforeStartLoading = 0;
    // This replaces any value set in the scene. At 60 frames a second one step may cover about 166
    // bar units, so the bar reaches the load's progress in a single frame.
    barSpeed = 10000;

    const int sceneIndex = NorvoKit::SplashScreen::NextSceneIndex();
    asyncOp = engine::SceneManager::LoadSceneAsync(sceneIndex);
    // isLoaded stays false on this exit, so OpenNextSceneIfLoaded keeps doing nothing, while the
    // drum goes on turning.
    if (!asyncOp) co_return;  // no such scene in the build; the engine logged it
    // Must be set before the routine first yields, or a quick load could activate the scene before
    // the bar and the gate are done.
    asyncOp->allowSceneActivation = false;

    float value = 0;
    do {
        // A held load stops at 0.9: that is a full bar.
        float target = engine::Mathf::Clamp01(engine::Mathf::InverseLerp(0, 0.9f, asyncOp->progress));
        // Progress 0.45 gives a target of 0.5, and 0.9 gives 1. MoveTowards does not pass its
        // target, so the loop ends only when the load has reached its held point.
        value = engine::Mathf::MoveTowards(value, target, barSpeed * engine::Time::DeltaTime());
        if (engine::Slider* s = loadingSlider.Get()) s->SetValue(value);
        co_await engine::NextFrame{};
    } while (value < 1);
    if (engine::Slider* s = loadingSlider.Get()) s->SetValue(1);

    // The gate, bounded by real time so a stuck service cannot keep the game here. Time with the
    // consent dialog on screen does not count: the player is reading it, and the scene must not
    // open under it.
    double waited = 0;
    // Real time is used so that a paused or slowed game clock does not stretch the time-out.
    double last = engine::Time::RealtimeAsDouble();
    while (!ServicesReady()) {
        const double now = engine::Time::RealtimeAsDouble();
        if (!IsConsentDialogActive()) waited += now - last;
        // Moved forward even while the dialog is open; otherwise the first frame after it closes
        // would add the whole reading time. With 4 s counted, a dialog open for 30 s leaves the
        // count at 4 s, and 6 s of the default 10 remain.
        last = now;
        if (waited >= servicesTimeOut) {
            LogMissingServices();
            break;
        }
        co_await engine::NextFrame{};
    }

    // Set only after the gate, so a tap cannot open the scene while a service is still awaited.
    isLoaded = true;
    if (autoLoadNextScene) {
        co_await NorvoKit::Yielders::GetWaitForSeconds(delayBeforeGoingToNextScene);
        isOpening = true;
        NorvoKit::SplashScreen::PlayInThenOpen(asyncOp);
        co_return;
    }
    // Without auto-open the routine ends here with the load still held, and OpenNextSceneIfLoaded
    // finishes the job.
    if (engine::UIElement* prompt = tapToPlayUIE.Get()) prompt->Show();
    if (engine::UIElement* bar = loadingBarUIE.Get()) bar->Hide();
}

void SplashScreen::OpenNextSceneIfLoaded() {
    // The first test ignores taps before the scene is ready, the second ignores repeated taps once
    // the opening has begun.
    if (!isLoaded || isOpening) return;
    NorvoKit::SplashScreen::PlayInThenOpen(asyncOp);
    isOpening = true;
}

engine::Routine SplashScreen::RevolverRoutine() {
    // The bullets start hidden, so the first round of turns shows them one by one and the next
    // round hides them again.
    for (auto& b : bullets)
        if (engine::UIElement* e = b.Get()) e->Hide(true);
    size_t index = 0;
    while (true) {
        engine::Transform* drum = revolver.Get();
        // A missing drum is the only way out of this loop.
        if (!drum) co_return;
        const engine::Vector3 start = drum->Rotation().EulerAngles();
        // The turn is relative to the angle just read, so it works from whatever angle the scene
        // gave the drum.
        const engine::Vector3 end{start.x, start.y, start.z - 60};
        const double startedAt = engine::Time::TimeAsDouble();
        // Elapsed time is measured from the start of the turn, not summed per frame. A duration of
        // zero skips the loop, avoiding the division, and the drum goes straight to its end angle.
        for (float elapsed = 0; elapsed < revolverRotateDuration;
             elapsed = static_cast<float>(engine::Time::TimeAsDouble() - startedAt)) {
            float t = NorvoKit::MotionEquations::GetEaseFloat(elapsed / revolverRotateDuration, revolverRotationMotion);
            // The handle is resolved again after each wait because the drum may have gone
            // meanwhile. An eased value of 0.5 puts it 30 degrees into the turn.
            if (engine::Transform* d = revolver.Get()) d->SetRotation(engine::Quaternion::Euler(start + (end - start) * t));
            co_await engine::NextFrame{};
        }
        // The last eased frame comes before the full duration, so the exact end angle is written
        // to keep turns from drifting.
        if (engine::Transform* d = revolver.Get()) d->SetRotation(engine::Quaternion::Euler(end));
        if (index < bullets.size())
            if (engine::UIElement* bullet = bullets[index].Get()) {
                // Toggling by visibility lets the same index load a bullet in one round and unload
                // it in the next.
                if (bullet->IsVisible()) bullet->Hide();
                else bullet->Show();
            }
        ++index;
        co_await NorvoKit::Yielders::GetWaitForSeconds(revolverCoolDown);
        // The index runs 0 to 5 and wraps at 6, whatever the size of the list; a turn without a
        // bullet at its index only rotates. With the default times a round takes about 1.8 s.
        if (index > 5) index = 0;
    }
}

ENGINE_REGISTER(SplashScreen) {
    // The registered names are strings separate from the C++ members, so renaming a member leaves
    // them unchanged. Run-time state such as isLoaded is not registered.
    type.Name("SplashScreen")
        .Base<engine::Component>()
        .Field("delayBeforeStartLoading", &SplashScreen::delayBeforeStartLoading, "start delay (set to 0 before loading)")
        .Field("delayBeforeGoingToNextScene", &SplashScreen::delayBeforeGoingToNextScene,
               "seconds between ready and the transition")
        .Field("revolverRotateDuration", &SplashScreen::revolverRotateDuration, "seconds of one 60-degree turn")
        .Field("revolverCoolDown", &SplashScreen::revolverCoolDown, "seconds of rest after each turn")
        .Field("revolverRotationMotion", &SplashScreen::revolverRotationMotion, "easing of each turn")
        .Field("loadingSlider", &SplashScreen::loadingSlider, "the loading bar")
        .Field("loadingUIEG", &SplashScreen::loadingUIEG, "the loading panel")
        .Field("revolver", &SplashScreen::revolver, "the drum that turns")
        .Field("bullets", &SplashScreen::bullets, "the six bullets, in drum order")
        .Field("autoLoadNextScene", &SplashScreen::autoLoadNextScene, "open the next scene without a tap")
        .Field("tapToPlayUIE", &SplashScreen::tapToPlayUIE, "the tap-to-play prompt")
        .Field("loadingBarUIE", &SplashScreen::loadingBarUIE, "the bar's element, hidden when the prompt shows")
        .Field("barSpeed", &SplashScreen::barSpeed, "bar units per second (set to 10000 before loading)")
        .Field("logoObject", &SplashScreen::logoObject, "the logo animation object")
        .Field("logoManager", &SplashScreen::logoManager, "gives the second logo's length")
        .Field("logoAnimationClip", &SplashScreen::logoAnimationClip, "the first logo's animation; its length is waited")
        .Field("loadingBackGroundImage", &SplashScreen::loadingBackGroundImage, "the loading panel's background")
        .Field("servicesTimeOut", &SplashScreen::servicesTimeOut,
               "seconds of real time to wait for the launch services before opening without them")
        .Method("OpenNextSceneIfLoaded", &SplashScreen::OpenNextSceneIfLoaded);
}
