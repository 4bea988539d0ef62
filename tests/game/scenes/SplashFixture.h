/*
 * Builds a two-entry game in the run's data folder, splash at build index 0 and an empty home
 * scene at index 1, and gives tests the steps to drive it. A test normally starts the platform
 * services, makes a remote-config handler if it wants one, loads the splash, answers remote config
 * when it chooses, and counts frames until home is active. The scene manager, the opened level
 * number and the platform overrides are process-wide, so they are set back around each test.
 * Scenes and settings are JSON text put together from fixed parts plus whatever members the test
 * passes in.
 */
#pragma once
// A splash scene in front of a home scene, headless, with the platform stand-ins set up from
// settings written into the run's data folder (short delays; the consent dialog waits for a
// press unless a test says otherwise) and a remote-config handler whose answer the test gives.

#include <string>

#include "engine/core/World.h"
#include "engine/platform/AdMediationSdk.h"
#include "engine/platform/ConsentModule.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/PlatformSettings.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/progression/ProgressManager.h"
#include "kit/scenes/NorvoSceneManager.h"
#include "kit/scenes/game/SplashScreen.h"
#include "services/remoteconfig/RemoteConfigHandler.h"
#include "tests/kit/core/KitFixture.h"

namespace splashtest {

// Derived tests share one run, `rt`, from the base fixture. Its data folder must hold a file
// before the call that loads it, which is why each helper writes first and loads or creates
// afterwards.
class SplashTest : public kittest::KitTest {
protected:
    SplashTest() {
        NorvoKit::SceneManagement::NorvoSceneManager::Reset();
        // With no level held open the splash heads for the home scene, the one `FramesUntilHome`
        // waits for.
        NorvoKit::ProgressManager::openedLevelNumber = -1;
        engine::PlatformOverrides::Current() = {};
        // The order here fixes the build indices: `LoadSplash` loads index 0. The splash file
        // itself is not written until then, because its content depends on the test.
        rt.WriteData("build.json", R"({"scenes": ["scenes/Splash.scene.json", "scenes/Home.scene.json"]})");
        rt.WriteData("scenes/Home.scene.json", R"({"objects": []})");
        engine::SceneManager::LoadBuildList(rt.DataDir().string());
    }
    // The same statics are cleared on the way out, so a later test in the process that uses
    // another fixture does not inherit this one's transition state or overrides.
    ~SplashTest() override {
        NorvoKit::SceneManagement::NorvoSceneManager::Reset();
        engine::PlatformOverrides::Current() = {};
    }

    // Writes the stand-ins' settings (extra members appended) and makes the run's services.
    void StartPlatform(const std::string& adExtra = {}, const std::string& consentExtra = {}) {
        // Only the ad and consent settings take extra members from the test; the other files are
        // fixed. The service is requested last, once all of its settings are on disk.
        Write("AdSdkSettings", R"("initializeDelay": 0.1, "consentDialogState": "Applies")", adExtra);
        Write("ConsentSettings", R"("headlessAnswer": "LeaveOpen", "answerDelay": 0.1)", consentExtra);
        Write("AnalyticsSettings", R"("checkDelay": 0.1)", {});
        Write("RemoteConfigSettings", R"("fetchDelay": 0.1)", {});
        Write("StoreReviewSettings", R"("delay": 0.1)", {});
        Write("AttributionSettings", R"("appToken": "token1234")", {});
        Write("SocialSdkSettings", R"("appId": "app5678", "initializeDelay": 0.1)", {});
        Write("HeaderBiddingSettings", R"("appId": "bidder-app", "bidDelay": 0.1)", {});
        Write("CrossPromoSettings", R"("title": "Promo")", {});
        Write("PublisherSettings", R"("recordsFile": "publisher.jsonl")", {});
        Write("HttpSettings", R"("delay": 0.1)", {});
        rt.Rt().GetService<engine::PlatformServices>();
    }
    // `members` and `extra` are bare JSON members without braces. Write("StoreReviewSettings",
    // "\"delay\": 0.1", {}) gives {"type": "Platform.StoreReviewSettings", "delay": 0.1}; the
    // comma before `extra` is added only when there is one, so an empty `extra` leaves valid JSON.
    void Write(const std::string& name, const std::string& members, const std::string& extra) {
        rt.WriteResource("Platform/" + name + ".asset.json", "{\"type\": \"Platform." + name + "\", " + members +
                                                                 (extra.empty() ? "" : ", " + extra) + "}");
    }

    // A handler that never fetches by itself: the test says when remote config has arrived.
    RemoteConfigHandler* MakeRemoteConfig() {
        engine::GameObject* o = engine::GameObject::Create("RemoteConfig");
        // The handler may be made before `LoadSplash`, so its object has to outlive the scene load
        // that follows.
        engine::World::Current()->SurviveLoads(o);
        auto* handler = o->AddComponent<RemoteConfigHandler>();
        handler->SetEnabled(false);
        return handler;
    }
    static void AnswerRemoteConfig(RemoteConfigHandler* handler) {
        // The flag goes up before the event, so a listener that reads it during the call already
        // sees true, and code that checks later without listening sees it too.
        handler->configsInitialized = true;
        handler->OnRemoteConfigsFetched.Invoke();
    }

    // Loads the splash scene with `fields` on its splash component (a 0.5 s logo by default).
    SplashScreen* LoadSplash(const std::string& fields = {}) {
        // Six bullet objects joined by commas, with none before the first. Each one shows and
        // hides in 0.05 s to keep the tests short.
        std::string bullets;
        for (int i = 0; i < 6; ++i)
            bullets += std::string(i ? "," : "") + R"({"name": "Bullet)" + std::to_string(i) +
                       R"(", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Shape"},
                           {"type": "UI.UIElement", "showAnimation": {"duration": 0.05}, "hideAnimation": {"duration": 0.05}}]})";
        // The paths must match the names and the nesting in the scene below: Bullet0 sits under
        // Canvas, Loading and Drum, so its reference is "Canvas/Loading/Drum/Bullet0". Renaming or
        // moving one of those objects means changing this line too.
        std::string refs;
        for (int i = 0; i < 6; ++i) refs += std::string(i ? ", " : "") + "\"Canvas/Loading/Drum/Bullet" + std::to_string(i) + "\"";
        // `fields` lands inside the SplashScreen component after its default members, with a comma
        // only when it is not empty. The TapToPlay button calls the component by object, type and
        // method name, so those strings have to follow any rename.
        rt.WriteData("scenes/Splash.scene.json", R"({"objects": [
            {"name": "EventSystem", "components": [{"type": "UI.EventSystem"}]},
            {"name": "Canvas", "components": [{"type": "UI.RectTransform"},
                {"type": "UI.Canvas", "scaleMode": "ScaleWithScreenSize", "referenceResolution": [540, 960]}], "children": [
                {"name": "Logo", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text", "text": "Logo"}]},
                {"name": "Background", "components": [{"type": "UI.RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                    "sizeDelta": [0, 0]}, {"type": "UI.Image"}]},
                {"name": "Loading", "components": [{"type": "UI.RectTransform"},
                    {"type": "UI.UIElement", "startVisible": false},
                    {"type": "UI.UIElementGroup", "startVisible": false, "elements": ["Canvas/Loading"]}], "children": [
                    {"name": "Drum", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Shape", "shape": "Ring"}],
                     "children": [)" + bullets + R"(]},
                    {"name": "Bar", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Slider"},
                        {"type": "UI.UIElement", "hideAnimation": {"duration": 0.1}}]}]},
                {"name": "TapToPlay", "components": [{"type": "UI.RectTransform", "sizeDelta": [300, 80]}, {"type": "UI.Image"},
                    {"type": "UI.UIElement", "startVisible": false, "showAnimation": {"duration": 0.1}},
                    {"type": "UI.Button", "onClick": [{"target": "Splash", "component": "SplashScreen", "method": "OpenNextSceneIfLoaded"}]}]}]},
            {"name": "Splash", "components": [{"type": "SplashScreen",
                "loadingSlider": "Canvas/Loading/Bar", "loadingUIEG": "Canvas/Loading", "revolver": "Canvas/Loading/Drum",
                "bullets": [)" + refs + R"(], "tapToPlayUIE": "Canvas/TapToPlay", "loadingBarUIE": "Canvas/Loading/Bar",
                "logoObject": "Canvas/Logo", "loadingBackGroundImage": "Canvas/Background",
                "logoAnimationClip": {"name": "Logo", "length": 0.5},
                "revolverRotationMotion": {"Easing": "Linear"})" + (fields.empty() ? "" : ", " + fields) + R"(}]}]})");
        EXPECT_TRUE(engine::SceneManager::LoadSceneNow(0));
        splash = engine::World::Current()->Find("Splash")->GetComponent<SplashScreen>();
        return splash;
    }

    std::string Active() const { return engine::SceneManager::GetActiveScene().name; }
    // Runs frames until the home scene is active; the frames it took, or -1 within `limit`.
    int FramesUntilHome(int limit) {
        // The scene is checked before each frame, so a home scene that is already active gives 0.
        for (int i = 0; i < limit; ++i) {
            if (Active() == "Home") return i;
            rt.Frames(1);
        }
        // One more check covers the last frame: with a limit of 3 the loop looks after 0, 1 and 2
        // frames, and this line after the third.
        return Active() == "Home" ? limit : -1;
    }

    // Null until `LoadSplash` runs, then the component of the scene it loaded last.
    SplashScreen* splash = nullptr;
};

}  // namespace splashtest
