#include <cmath>
#include <string>
#include <vector>

#include "engine/data/Resources.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Slider.h"
#include "game/scenes/SplashFixture.h"

using namespace splashtest;
using NorvoKit::SceneManagement::NorvoSceneManager;
using NorvoKit::SceneManagement::SceneTransition;

namespace {

enum class Missing { AdSdk, Consent, RemoteConfig };

// The three launch services, each made ready (or left unready) by the test.
class SplashGate : public SplashTest, public ::testing::WithParamInterface<Missing> {
protected:
    void SetUp() override {
        StartPlatform();
        config = MakeRemoteConfig();
        LoadSplash();
    }
    void Provide(Missing service) {
        switch (service) {
            case Missing::AdSdk: engine::AdMediationSdk::Current()->InitializeSdk({}); break;
            case Missing::Consent: engine::ConsentModule::Current()->Accept(); break;
            case Missing::RemoteConfig: AnswerRemoteConfig(config); break;
        }
    }
    RemoteConfigHandler* config = nullptr;
};

}  // namespace

// With a full bar the splash waits for every one of the three services; the one that comes last
// opens the scene (no transition registered: at once, after the short ready delay).
TEST_P(SplashGate, WaitsForEachServiceWithAFullBar) {
    const Missing missing = GetParam();
    engine::ConsentModule::Current()->Initialize(engine::ConsentUserStatus::Applies);  // the dialog opens
    ASSERT_TRUE(engine::ConsentModule::Current()->IsActive());
    for (Missing s : {Missing::AdSdk, Missing::Consent, Missing::RemoteConfig})
        if (s != missing) Provide(s);
    rt.Frames(180);
    EXPECT_EQ(Active(), "Splash");
    EXPECT_FLOAT_EQ(engine::World::Current()->Find("Canvas/Loading/Bar")->GetComponent<engine::Slider>()->Value(), 1);
    EXPECT_FALSE(splash->isLoaded);
    Provide(missing);
    int frames = FramesUntilHome(60);
    EXPECT_GE(frames, 15) << "the ready delay of 0.25 s";
    EXPECT_LE(frames, 30);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

INSTANTIATE_TEST_SUITE_P(EachService, SplashGate,
                         ::testing::Values(Missing::AdSdk, Missing::Consent, Missing::RemoteConfig),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Missing::AdSdk: return "AdSdk";
                                 case Missing::Consent: return "Consent";
                                 case Missing::RemoteConfig: return "RemoteConfig";
                             }
                             return "Unknown";
                         });

// Services that were ready before the logo ended: the scene opens the ready delay after the bar
// is full, which is the logo's length and a frame or two of loading.
TEST_F(SplashTest, ServicesReadyEarlyOpenTheReadyDelayAfterTheBar) {
    StartPlatform(R"("consentDialogState": "DoesNotApply")");
    RemoteConfigHandler* config = MakeRemoteConfig();
    AnswerRemoteConfig(config);
    engine::AdMediationSdk::Current()->InitializeSdk({});
    engine::ConsentModule::Current()->Initialize(engine::ConsentUserStatus::DoesNotApply);
    LoadSplash();
    int frames = FramesUntilHome(120);
    EXPECT_GE(frames, 30 + 15);
    EXPECT_LE(frames, 30 + 15 + 4);
}

// The bar follows the background load: a home scene placing five templates is read over several
// frames, and the bar shows each step of it (the load's progress mapped from [0, 0.9] to [0, 1]).
// Six steps also make sure the read-out load stands at exactly 0.9, or the bar would never fill.
TEST_F(SplashTest, TheLoadingBarFollowsTheLoad) {
    std::string placed;
    for (int i = 0; i < 5; ++i) {
        rt.WriteResource("Home/Part" + std::to_string(i) + ".template.json", R"({"root": {"name": "Part"}})");
        placed += std::string(i ? ", " : "") + R"({"template": "Home/Part)" + std::to_string(i) + "\"}";
    }
    rt.WriteData("scenes/Home.scene.json", R"({"objects": [)" + placed + "]}");
    StartPlatform(R"("consentDialogState": "DoesNotApply")");
    AnswerRemoteConfig(MakeRemoteConfig());
    engine::AdMediationSdk::Current()->InitializeSdk({});
    engine::ConsentModule::Current()->Initialize(engine::ConsentUserStatus::DoesNotApply);
    LoadSplash();
    auto* bar = engine::World::Current()->Find("Canvas/Loading/Bar")->GetComponent<engine::Slider>();
    std::vector<float> shown;
    for (int i = 0; i < 60; ++i) {
        rt.Frames(1);
        if (Active() != "Splash") break;  // the splash and its bar are gone
        if (splash->asyncOp && (shown.empty() || shown.back() != bar->Value())) shown.push_back(bar->Value());
    }
    // The file (1 of 6 steps), then two templates a frame: 3, 5 and 6 of 6.
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_FLOAT_EQ(shown[0], 0);
    EXPECT_NEAR(shown[1], 1.0f / 6, 1e-5f);
    EXPECT_NEAR(shown[2], 3.0f / 6, 1e-5f);
    EXPECT_NEAR(shown[3], 5.0f / 6, 1e-5f);
    EXPECT_EQ(shown[4], 1);
    EXPECT_EQ(Active(), "Home");
}

// A service that never answers no longer holds the game: after the time-out of real time the
// splash names what was missing and opens the scene. The time-out does not run while the consent
// dialog waits for the player, so the dialog is never carried into the next scene.
TEST_F(SplashTest, TimesOutAndNamesTheMissingServicesButNeverOverTheConsentDialog) {
    StartPlatform(R"("neverInitializes": true)");
    MakeRemoteConfig();  // never answers
    engine::AdMediationSdk::Current()->InitializeSdk({});
    engine::ConsentModule* consent = engine::ConsentModule::Current();
    consent->Initialize(engine::ConsentUserStatus::Applies);
    LoadSplash(R"("servicesTimeOut": 2)");
    rt.Frames(30 + 2 + 600);
    EXPECT_EQ(Active(), "Splash") << "ten seconds with the dialog open count for nothing";
    EXPECT_TRUE(consent->IsActive());
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "Splash:"));

    consent->Accept();
    rt.Frames(110);
    EXPECT_EQ(Active(), "Splash") << "still inside the time-out once the dialog closed";
    int frames = FramesUntilHome(60);
    EXPECT_GE(frames, 10);
    EXPECT_LE(frames, 35);
    std::vector<std::string> warnings;
    for (auto& e : log.Entries())
        if (e.level == engine::LogLevel::Warning && e.message.starts_with("Splash:")) warnings.push_back(e.message);
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "Splash: the launch services were not ready after 2 s (the ad SDK has not started, remote "
                            "config has not arrived); opening the next scene without them"}));
}

// Without a remote-config handler the splash reports it and the time-out still lets the game in.
TEST_F(SplashTest, WithoutARemoteConfigHandlerTheTimeOutOpensTheScene) {
    StartPlatform(R"("consentDialogState": "DoesNotApply")");
    engine::AdMediationSdk::Current()->InitializeSdk({});
    LoadSplash(R"("servicesTimeOut": 1)");
    EXPECT_GE(FramesUntilHome(240), 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Splash: there is no remote-config handler; remote config is counted as missing"));
}

// With auto-open off the prompt replaces the bar and nothing opens until it is tapped; the tap
// covers the screen with the transition once, whatever else asks while it runs.
TEST_F(SplashTest, AutoOpenOffWaitsForTheTapAndOpensOnce) {
    engine::Screen::Reset();
    rt.WriteResource("Fade.template.json", R"({"root": {"name": "Fade", "components": [
        {"type": "UI.RectTransform"}, {"type": "NorvoKit.SceneManagement.SceneTransitionUIEG", "myUIEG": "Cover"}],
        "children": [{"name": "Cover", "components": [{"type": "UI.RectTransform"},
            {"type": "UI.UIElement", "startVisible": false, "showAnimation": {"duration": 0.5}, "hideAnimation": {"duration": 0.25}},
            {"type": "UI.UIElementGroup", "startVisible": false}]}]}})");
    SceneTransition* fade = NorvoSceneManager::RegisterSceneTransition(engine::Resources::LoadTemplate("Fade"));
    ASSERT_NE(fade, nullptr);
    int ins = 0, outs = 0;
    fade->OnInStarted.AddListener([&] { ++ins; });
    fade->OnOutStarted.AddListener([&] { ++outs; });
    engine::ScriptedInput script;
    rt.Rt().AddFrameHook(engine::FramePhase::Input, [&] { script.ApplyFrame(rt.Rt().FramesRun(), rt.Rt().GetInput()); });

    StartPlatform(R"("consentDialogState": "DoesNotApply")");
    AnswerRemoteConfig(MakeRemoteConfig());
    engine::AdMediationSdk::Current()->InitializeSdk({});
    engine::ConsentModule::Current()->Initialize(engine::ConsentUserStatus::DoesNotApply);
    LoadSplash(R"("autoLoadNextScene": false)");
    splash->OpenNextSceneIfLoaded();  // not loaded yet: nothing
    rt.Frames(240);
    EXPECT_TRUE(splash->isLoaded);
    EXPECT_EQ(ins, 0);
    EXPECT_EQ(Active(), "Splash");
    EXPECT_TRUE(engine::World::Current()->Find("Canvas/TapToPlay")->GetComponent<engine::UIElement>()->IsVisible());
    EXPECT_FALSE(engine::World::Current()->Find("Canvas/Loading/Bar")->GetComponent<engine::UIElement>()->IsVisible());

    engine::ScheduleButtonPress(script, rt.Rt().FramesRun(), "Canvas/TapToPlay", 1);
    rt.Frames(4);
    EXPECT_TRUE(splash->isOpening);
    EXPECT_EQ(ins, 1);
    splash->OpenNextSceneIfLoaded();  // a second call while opening
    EXPECT_EQ(ins, 1);
    EXPECT_EQ(Active(), "Splash") << "the cover runs first";
    EXPECT_GE(FramesUntilHome(60), 0);
    EXPECT_EQ(outs, 1) << "the same transition uncovers the new scene";
    engine::Screen::Reset();
}

// The drum turns 60 degrees per step and each turn loads one bullet, then, after six, unloads one.
TEST_F(SplashTest, TheRevolverLoadsThenUnloadsItsSixBullets) {
    StartPlatform();
    MakeRemoteConfig();
    LoadSplash();
    auto* drum = engine::World::Current()->Find("Canvas/Loading/Drum")->GetTransform();
    const float startZ = drum->Rotation().EulerAngles().z;
    rt.Frames(34);  // past the logo: the loading panel and the revolver start
    std::vector<engine::UIElement*> bullets;
    for (int i = 0; i < 6; ++i)
        bullets.push_back(engine::World::Current()->Find("Canvas/Loading/Drum/Bullet" + std::to_string(i))->GetComponent<engine::UIElement>());
    auto loaded = [&] {
        int n = 0;
        for (auto* b : bullets) n += b->IsVisible() ? 1 : 0;
        return n;
    };
    ASSERT_EQ(loaded(), 0);
    std::vector<int> counts{0};
    for (int frame = 0; frame < 12 * 20 && counts.size() < 13; ++frame) {
        rt.Frames(1);
        if (loaded() == counts.back()) continue;
        counts.push_back(loaded());
        // Each change comes with a finished turn: the drum is a whole number of 60-degree steps round.
        const int turns = static_cast<int>(counts.size()) - 1;
        float expected = std::fmod(startZ - 60.0f * turns + 3600.0f, 360.0f);
        float z = drum->Rotation().EulerAngles().z;
        float diff = std::fabs(std::remainder(z - expected, 360.0f));
        EXPECT_LT(diff, 0.05f) << "after turn " << turns;
    }
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_TRUE(bullets[0]->IsVisible() == false && bullets[5]->IsVisible() == false);
}
