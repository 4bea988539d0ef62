// The interface around the ads in a level: the interstitial alert's countdown (scaled time,
// restart, hiding on show, abort and run-out), the rewarded button's loading indicator, and the
// post-ad rewarder (loot, immunity and text after an interstitial, the text restarted by a
// second one, a rewarded close's immunity only with enemies alive).

#include "combat/health/Healthy.h"
#include "engine/time/Time.h"
#include "kit/core/TimeMachine.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/enemies/Enemy.h"
#include "services/ads/AdRewarder.h"
#include "services/ads/InterstitialAlert.h"
#include "tests/game/rewards/drops/OffersFixture.h"

namespace {

// Drives the alert, button and rewarder by invoking the ad service's events directly, so no ad has
// to load or show. SetUp builds the objects with Offer() and starts the level with Play().
class AdOffersUiTest : public offerstest::OffersTest {
protected:
    void SetUp() override {
        // The tracker's list of live enemies is static and outlasts a test, so it is cleared here
        // and in TearDown; a leftover enemy would spoil the rewarded case that expects none.
        EnemiesTracker::UnregisterAllLiveEnemy();
        // Several root objects in one string, separated by commas. Button and RewardText start
        // inactive: the button so that a test can choose the state it is enabled in, the text
        // because showing it is the rewarder's job. Rewarder names itself as its loot dropper, and
        // TwoCoins makes each batch worth two coins.
        Offer(R"({"name": "Hud", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"}], "children": [
            {"name": "Alert", "components": [{"type": "UI.RectTransform"}, {"type": "UI.UIElementGroup", "startVisible": false},
              {"type": "InterstitialAlert", "alertUIEG": "Hud/Alert", "countdownTXT": "Hud/Alert/Text"}],
             "children": [{"name": "Text", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]}]},
            {"name": "Button", "active": false, "components": [{"type": "UI.RectTransform"}, {"type": "RVButton", "loadingUIE": "Hud/Button/Loading"}],
             "children": [{"name": "Loading", "components": [{"type": "UI.RectTransform"}, {"type": "UI.UIElement"}]}]}]},
          {"name": "RewardText", "active": false, "position": [0, 2.5, 0], "components": [{"type": "NorvoKit.ScaleMotionControl"},
            {"type": "NorvoKit.ScaleToScaleMotion"}]},
          {"name": "Rewarder", "components": [{"type": "LootDropper", "layersData": "Tests/TwoCoins"},
            {"type": "AdRewarder", "interstitialLootDropper": "Rewarder", "adRewardText": "RewardText",
             "adRewardTextSTS": "RewardText", "adRewardTextSMC": "RewardText"}]},
          {"name": "Registry", "components": [{"type": "EnemiesTracker"}]})");
        Play({.interstitialStartTime = 0, .interstitialTimer = 30});
        alert = Find("Hud/Alert")->GetComponent<InterstitialAlert>();
    }
    void TearDown() override { EnemiesTracker::UnregisterAllLiveEnemy(); }
    std::string Text() { return Find("Hud/Alert/Text")->GetComponent<engine::Text>()->text; }
    // The prefix comes from the alert itself, so the expected text does not depend on the
    // language.
    std::string Shows(int n) { return alert->countdownPrefix.GetLocalizedString() + std::to_string(n); }
    bool AlertVisible() { return Find("Hud/Alert")->GetComponent<engine::UIElementGroup>()->IsVisible(); }
    NorvoKit::Healthy* Hero() { return LevelManager::PlayerHealthy(); }

    InterstitialAlert* alert = nullptr;
};

TEST_F(AdOffersUiTest, TheAlertCountsWholeSecondsUpOnScaledTimeAndRestartsOnANewAlert) {
    // The display rounds up, so 4.98 shows as 5. After 120 frames at half speed, 1 s of game time,
    // 3.98 is left and shows as 4. Starting slightly under 5 keeps the check away from the exact
    // change of second.
    ads->OnInterstitialAlert.Invoke(4.98f);
    EXPECT_TRUE(AlertVisible());
    EXPECT_EQ(Text(), Shows(5));
    NorvoKit::TimeMachine::SetTimeScale("test", 0.5f);
    rt.Frames(120);  // 1 s of game time
    EXPECT_EQ(Text(), Shows(4));
    NorvoKit::TimeMachine::RemoveTimeScaleControl("test");
    ads->OnInterstitialAlert.Invoke(2.5f);
    EXPECT_EQ(Text(), Shows(3));
    // 100 frames are about 1.67 s at full speed, leaving 0.83 of the 2.5 s, shown as 1. The next
    // 60 frames take the count below zero.
    rt.Frames(100);
    EXPECT_EQ(Text(), Shows(1));
    rt.Frames(60);
    EXPECT_FALSE(AlertVisible()) << "hidden when the count runs out";
}

TEST_F(AdOffersUiTest, TheAlertHidesAtOnceWhenTheAdShowsOrTheAlertIsAborted) {
    // Both events have the same type, so one loop covers them. The second pass also shows that an
    // alert can start again after being hidden.
    for (auto* event : {&ads->OnAlertedInterstitialShown, &ads->OnInterstitialAlertAborted}) {
        ads->OnInterstitialAlert.Invoke(5);
        rt.Frames(30);
        const std::string before = Text();
        event->Invoke();
        EXPECT_FALSE(AlertVisible());
        // At 5 - 0.5 = 4.5 s the text reads 5; another 1.5 s of counting would bring it to 3, so
        // an unchanged text means the count has stopped.
        rt.Frames(90);
        EXPECT_EQ(Text(), before) << "the countdown stopped";
    }
}

TEST_F(AdOffersUiTest, TheRewardedButtonShowsItsIndicatorWhileARequestIsAttempted) {
    // The button is inactive, so it is reached through the transform of its active parent.
    engine::GameObject* button = Find("Hud")->GetTransform()->Find("Button")->GetGameObject();
    engine::UIElement* loading = button->GetTransform()->Find("Loading")->GetGameObject()->GetComponent<engine::UIElement>();
    ads->AttemptingToDisplayRV(true);
    button->SetActive(true);
    rt.Frames(1);
    EXPECT_TRUE(loading->IsVisible()) << "enabled while a request is attempted";
    // No frame runs before the check: an enabled button has to react to the event itself.
    ads->AttemptingToDisplayRV(false);
    EXPECT_FALSE(loading->IsVisible());
    button->SetActive(false);
    // Changed while the button is disabled, so the indicator can be right only if enabling reads
    // the current state.
    ads->AttemptingToDisplayRV(true);
    button->SetActive(true);
    EXPECT_TRUE(loading->IsVisible()) << "enabled again, it reads the state at once";
}

TEST_F(AdOffersUiTest, AfterAnInterstitialTheHeroGetsLootImmunityAndTheTextForTwoSeconds) {
    // The `true` is needed because the text object is inactive until the first reward.
    engine::GameObject* text = engine::World::Current()->FindObjectOfType<NorvoKit::ScaleToScaleMotion>(true)->GetGameObject();
    ads->OnInterHidden.Invoke();
    rt.Frames(2);
    EXPECT_TRUE(Hero()->HasImmunityFrom(AdRewarder::kControllerId));
    EXPECT_EQ(Coins(), 2u) << "the batch is thrown from the hero";
    EXPECT_TRUE(text->ActiveSelf());
    // The text is moved under the hero, so it follows the hero while it shows.
    EXPECT_EQ(text->GetTransform()->Parent(), Hero()->GetTransform());
    auto* smc = text->GetComponent<NorvoKit::ScaleMotionControl>();
    EXPECT_TRUE(smc->isVisible);
    rt.Frames(90);
    ads->OnInterHidden.Invoke();  // a second ad within the 2 s restarts the text
    // 90 frames are 1.5 s, still within the second ad's 2 s. The 40 frames further down make it
    // about 2.2 s, past the end. A timer left over from the first ad would already have hidden the
    // text here.
    rt.Frames(90);
    EXPECT_TRUE(smc->isVisible) << "2.5 s after the first, 1.5 s after the second";
    rt.Frames(40);
    EXPECT_FALSE(smc->isVisible);
    // Two coins for each of the two closes: restarting the text does not swallow the second batch.
    EXPECT_EQ(Coins(), 4u);
}

TEST_F(AdOffersUiTest, ARewardedCloseMakesTheHeroImmuneOnlyWithEnemiesAlive) {
    ads->OnRVHidden.Invoke();
    rt.Frames(2);
    // Checked before any enemy exists, since immunity gained here would hide the difference the
    // second close is meant to show.
    EXPECT_FALSE(Hero()->HasImmunityFrom(AdRewarder::kControllerId));
    rt.WriteResource("Tests/Foe.template.json", R"({"root": {"name": "Foe", "components": [{"type": "Engine.SphereCollider"},
        {"type": "HealthyTarget", "maxHealth": 10}, {"type": "Enemy"}]}})");
    Enemy* foe = engine::Instantiate(engine::Resources::LoadTemplate("Tests/Foe"))->GetComponent<Enemy>();
    // Registered by hand, so the tracker counts the foe without a wave or spawner.
    EnemiesTracker::RegisterLiveEnemy(foe);
    ads->OnRVHidden.Invoke();
    rt.Frames(2);
    EXPECT_TRUE(Hero()->HasImmunityFrom(AdRewarder::kControllerId));
}

}  // namespace
