// The shipped ad content: the developer menu's ad buttons place the start-up objects on the first
// press when the menu is opened on its own, then request a rewarded ad under "test" and show and hide the
// ad-break panel (localized) and the cross-promotion view.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/AdMediationSdk.h"
#include "engine/platform/CrossPromoView.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/panels/UIElement.h"
#include "services/ads/OrlumAdsManager.h"
#include "support/ShippedGame.h"

namespace {

void Press(const char* button) {
    engine::GameObject* o = engine::World::Current()->Find(std::string("Canvas/List/Content/") + button);
    ASSERT_NE(o, nullptr) << button;
    o->GetComponent<engine::Button>()->onClick.Invoke();
}

}  // namespace

TEST(ShippedAds, TheDeveloperMenuShowsEachAdPiece) {
    test::ShippedGame game;
    engine::LogCapture log;
    engine::Runtime& rt = game.Rt();
    ASSERT_TRUE(rt.Launch("scenes/DevMenu.scene.json"));
    rt.RunFrames(2);
    Press("HideAdBreak");  // the first press places the start-up objects
    OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
    ASSERT_NE(ads, nullptr);
    for (int i = 0; i < 600 && !(ads->remoteConfigsInitialized && ads->adSdkInitialized); ++i) rt.RunFrames(1);
    ASSERT_TRUE(ads->remoteConfigsInitialized && ads->adSdkInitialized);
    rt.RunFrames(60);

    Press("ShowAdBreak");
    rt.RunFrames(30);
    auto* adBreak = engine::World::Current()->Find("StartupServices/AdsCanvas/AdBreak")->GetComponent<engine::UIElementGroup>();
    EXPECT_TRUE(adBreak->IsVisible());
    EXPECT_EQ(engine::World::Current()->Find("StartupServices/AdsCanvas/AdBreak/Banner/Title")->GetComponent<engine::Text>()->text,
              "Ad break");
    Press("HideAdBreak");
    rt.RunFrames(30);
    EXPECT_FALSE(adBreak->IsVisible());

    Press("ShowCrossPromo");
    EXPECT_TRUE(engine::CrossPromoView::Current()->View().visible);
    Press("HideCrossPromo");
    EXPECT_FALSE(engine::CrossPromoView::Current()->View().visible);

    Press("RewardedTest");
    EXPECT_EQ(engine::AdMediationSdk::Current()->FullScreenAd().placement, "rewarded-test");
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}
