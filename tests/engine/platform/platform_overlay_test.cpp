#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/AdMediationSdk.h"
#include "engine/platform/CrossPromoView.h"
#include "engine/platform/ConsentModule.h"
#include "engine/platform/PlatformOverlay.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/StoreReview.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "support/TestRuntime.h"

using namespace engine;

namespace {

// A run as the window makes it (the stand-ins do not answer or close by themselves), with the
// overlay drawn over it and scripted presses standing in for the player's clicks.
class Overlay : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::DeleteAll();
        PlatformOverrides::Current() = {};
        Screen::Reset();
        auto write = [&](const std::string& name, const std::string& members) {
            const auto path = data.Path() / "resources/Platform" / (name + ".asset.json");
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path) << "{\"type\": \"Platform." + name + "\", " + members + "}";
        };
        write("AdSdkSettings", R"("rewardedAdUnitId": "rewarded1234", "bannerAdUnitId": "banner5678",
            "initializeDelay": 0.1, "loadDelay": 0.1, "testAdDuration": 1, "closeItselfInWindow": false)");
        write("ConsentSettings", R"("answerDelay": 0.1)");
        write("AnalyticsSettings", R"("checkDelay": 0.1)");
        write("RemoteConfigSettings", R"("fetchDelay": 0.1)");
        write("AttributionSettings", R"("appToken": "token1234")");
        write("SocialSdkSettings", R"("appId": "app5678")");
        write("StoreReviewSettings", R"("delay": 0.1, "panelDuration": 30)");
        write("HeaderBiddingSettings", R"("appId": "bidder-app")");
        write("CrossPromoSettings", R"("title": "Promo")");
        write("PublisherSettings", R"("recordsFile": "publisher.jsonl")");
        RuntimeOptions o;
        o.headless = false;
        o.dataDir = data.Path().string();
        o.saveDir = save.Path().string();
        runtime = std::make_unique<Runtime>(o);
        runtime->AddFrameHook(FramePhase::Input, [this] { script.ApplyFrame(runtime->FramesRun(), runtime->GetInput()); });
        runtime->GetService<PlatformServices>();
        ASSERT_NE(PlatformOverlay::Create(), nullptr);
        EXPECT_EQ(PlatformOverlay::Create(), World::Current()->Find(PlatformOverlay::kName)) << "made once";
    }
    void TearDown() override {
        runtime.reset();
        PlatformOverrides::Current() = {};
        PlayerPrefs::DeleteAll();
        Screen::Reset();
    }
    bool Shown(const std::string& path) const {
        GameObject* o = World::Current()->Find(std::string(PlatformOverlay::kName) + "/" + path);
        return o && o->ActiveInHierarchy();
    }
    std::string TextAt(const std::string& path) const {
        return World::Current()->Find(std::string(PlatformOverlay::kName) + "/" + path)->GetComponent<Text>()->text;
    }
    void Press(const std::string& path) {
        ScheduleButtonPress(script, runtime->FramesRun(), std::string(PlatformOverlay::kName) + "/" + path, 1);
        runtime->RunFrames(4);
    }

    test::TempDir data;
    test::TempDir save;
    ScriptedInput script;
    std::unique_ptr<Runtime> runtime;
    LogCapture log;
};

}  // namespace

// The test ad counts down on its panel, keeps its close button hidden until the countdown has run
// out, then waits for the button (it no longer closes itself in the window).
TEST_F(Overlay, TheTestAdCountsDownAndClosesAtItsButton) {
    AdMediationSdk* sdk = AdMediationSdk::Current();
    int hidden = 0, rewards = 0;
    sdk->rewarded.Hidden.AddListener([&](std::string, AdInfo) { ++hidden; });
    sdk->rewarded.ReceivedReward.AddListener([&](std::string, AdReward, AdInfo) { ++rewards; });
    sdk->InitializeSdk({"rewarded1234"});
    runtime->RunFrames(10);
    sdk->LoadRewardedAd("rewarded1234");
    runtime->RunFrames(20);
    ASSERT_TRUE(sdk->IsRewardedAdReady("rewarded1234"));
    EXPECT_FALSE(Shown("TestAd/Panel"));

    sdk->ShowRewardedAd("rewarded1234", "rewarded-revive");
    runtime->RunFrames(2);
    ASSERT_TRUE(Shown("TestAd/Panel"));
    EXPECT_EQ(TextAt("TestAd/Panel/Title"), "Test rewarded ad\nrewarded-revive");
    EXPECT_EQ(TextAt("TestAd/Panel/Countdown"), "Reward in 1 s");
    EXPECT_FALSE(Shown("TestAd/Panel/Close"));

    runtime->RunFrames(70);
    EXPECT_EQ(rewards, 1);
    EXPECT_TRUE(Shown("TestAd/Panel")) << "the window waits for the close button";
    EXPECT_TRUE(Shown("TestAd/Panel/Close"));
    EXPECT_EQ(TextAt("TestAd/Panel/Countdown"), "Reward granted");
    EXPECT_EQ(hidden, 0);

    Press("TestAd/Panel/Close");
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(sdk->FullScreenAd().showing);
    EXPECT_FALSE(Shown("TestAd/Panel"));
}

// The banner sits at the bottom centre of the screen while it is shown.
TEST_F(Overlay, TheBannerShowsAtTheBottomCentre) {
    AdMediationSdk* sdk = AdMediationSdk::Current();
    sdk->CreateBanner("banner5678", BannerPosition::BottomCenter);
    runtime->RunFrames(1);
    EXPECT_FALSE(Shown("Banner/Panel")) << "created, not yet shown";
    sdk->ShowBanner("banner5678");
    runtime->RunFrames(1);
    ASSERT_TRUE(Shown("Banner/Panel"));
    Canvas::UpdateAll();
    auto* rect = dynamic_cast<RectTransform*>(World::Current()->Find("PlatformOverlay/Banner/Panel")->GetTransform());
    ASSERT_NE(rect, nullptr);
    Rect r = rect->ScreenRect();
    EXPECT_NEAR(r.x + r.width / 2, Screen::Width() / 2.0f, 0.5f);
    EXPECT_NEAR(r.y, 0, 0.5f);
    EXPECT_NEAR(r.width / r.height, 320.0f / 50.0f, 0.01f);
    sdk->HideBanner("banner5678");
    runtime->RunFrames(1);
    EXPECT_FALSE(Shown("Banner/Panel"));
}

// The cross-promotion view is a framed box at the screen percentages it was shown with (from
// the top left), kept inside the screen, naming the promoted game, and goes when hidden.
TEST_F(Overlay, TheCrossPromotionBoxSitsAtItsScreenPercentages) {
    CrossPromoView* view = CrossPromoView::Current();
    view->Start();
    runtime->RunFrames(1);
    EXPECT_FALSE(Shown("CrossPromo/Panel"));
    view->Show(10, 30, 80, 25, 0);
    runtime->RunFrames(1);
    ASSERT_TRUE(Shown("CrossPromo/Panel"));
    EXPECT_EQ(TextAt("CrossPromo/Panel/Inner/Label"), "Promo");
    Canvas::UpdateAll();
    auto* rect = dynamic_cast<RectTransform*>(World::Current()->Find("PlatformOverlay/CrossPromo/Panel")->GetTransform());
    ASSERT_NE(rect, nullptr);
    Rect r = rect->ScreenRect();  // origin bottom left
    EXPECT_NEAR(r.x, Screen::Width() * 0.1f, 1);
    EXPECT_NEAR(r.width, Screen::Width() * 0.8f, 1);
    EXPECT_NEAR(r.y + r.height, Screen::Height() * 0.7f, 1);
    EXPECT_NEAR(r.height, Screen::Height() * 0.25f, 1);
    // Asked to reach past the bottom right corner, it stays whole on the screen.
    view->Show(90, 85, 20, 20, -20);
    runtime->RunFrames(1);
    Canvas::UpdateAll();
    r = rect->ScreenRect();
    EXPECT_NEAR(r.x + r.width, Screen::Width(), 1);
    EXPECT_NEAR(r.y, 0, 1);
    EXPECT_NEAR(r.height, Screen::Height() * 0.2f, 1);
    view->Hide();
    runtime->RunFrames(1);
    EXPECT_FALSE(Shown("CrossPromo/Panel"));
}

// With the banner up, the view never lies over it: it moves the shortest way off it that keeps it
// on the screen (the end screen's small box at the bottom left sideways, a wide one up).
TEST_F(Overlay, TheCrossPromotionBoxKeepsOffTheBanner) {
    AdMediationSdk* sdk = AdMediationSdk::Current();
    sdk->CreateBanner("banner5678", BannerPosition::BottomCenter);
    sdk->ShowBanner("banner5678");
    CrossPromoView* view = CrossPromoView::Current();
    view->Start();
    auto rectOf = [](const char* path) {
        Canvas::UpdateAll();
        return dynamic_cast<RectTransform*>(World::Current()->Find(std::string("PlatformOverlay/") + path)->GetTransform())->ScreenRect();
    };
    struct Case {
        float x, y, w, h;
        bool sideways;  // else up
    } cases[] = {{5, 85, 20, 20, true}, {10, 85, 80, 20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "% across, " + std::to_string(c.w) + "% wide");
        view->Show(c.x, c.y, c.w, c.h, -20);
        runtime->RunFrames(1);
        ASSERT_TRUE(Shown("Banner/Panel"));
        const Rect banner = rectOf("Banner/Panel"), box = rectOf("CrossPromo/Panel");
        const Rect over = Rect::Intersect(banner, box);
        EXPECT_FALSE(over.width > 0.5f && over.height > 0.5f) << "over the banner by " << over.width << " x " << over.height;
        EXPECT_NEAR(box.width, Screen::Width() * c.w / 100, 1) << "its size is kept";
        EXPECT_NEAR(box.height, Screen::Height() * c.h / 100, 1);
        if (c.sideways) {
            EXPECT_NEAR(box.x + box.width, banner.x, 1) << "just left of the banner";
            EXPECT_NEAR(box.y, 0, 1);
        } else {
            EXPECT_NEAR(box.y, banner.y + banner.height, 1) << "just above the banner";
            EXPECT_NEAR(box.x, Screen::Width() * c.x / 100, 1);
        }
    }
    // The banner gone, the view goes back where it was asked to be.
    sdk->HideBanner("banner5678");
    view->Show(5, 85, 20, 20, -20);
    runtime->RunFrames(1);
    const Rect box = rectOf("CrossPromo/Panel");
    EXPECT_NEAR(box.x, Screen::Width() * 0.05f, 1);
    EXPECT_NEAR(box.y, 0, 1);
}

// The consent dialog is a real dialog in the window: it stays until a button answers it, and the
// answer is kept.
TEST_F(Overlay, TheConsentDialogWaitsForItsDeclineButton) {
    ConsentModule* consent = ConsentModule::Current();
    consent->Initialize(ConsentUserStatus::Applies);
    runtime->RunFrames(120);
    ASSERT_TRUE(consent->IsActive()) << "no answer of its own in the window";
    EXPECT_TRUE(Shown("Consent/Panel/Dialog"));
    Press("Consent/Panel/Dialog/Decline");
    EXPECT_FALSE(consent->IsActive());
    EXPECT_TRUE(consent->IsConsentKnown());
    EXPECT_FALSE(consent->IsAdConsentGranted());
    EXPECT_EQ(PlayerPrefs::GetInt("PLATFORM_CONSENT_ANSWER", -1), 0);
    EXPECT_FALSE(Shown("Consent/Panel"));
}

// The review flow's small panel shows while the flow runs and its button ends the flow.
TEST_F(Overlay, TheReviewPanelClosesAtItsButton) {
    StoreReview* review = StoreReview::Current();
    ReviewInfo info;
    bool gotInfo = false;
    review->RequestReviewInfo([&](ReviewErrorCode code, ReviewInfo i) {
        EXPECT_EQ(code, ReviewErrorCode::NoError);
        info = i;
        gotInfo = true;
    });
    runtime->RunFrames(20);
    ASSERT_TRUE(gotInfo);
    int done = 0;
    review->LaunchReviewFlow(info, [&](ReviewErrorCode code) {
        EXPECT_EQ(code, ReviewErrorCode::NoError);
        ++done;
    });
    runtime->RunFrames(2);
    ASSERT_TRUE(Shown("Review/Panel"));
    Press("Review/Panel/Close");
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(Shown("Review/Panel"));
}
