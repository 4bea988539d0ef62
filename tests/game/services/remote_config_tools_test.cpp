// The remote-config developer tools: the panel lists every key with its value once remote config
// has arrived, and the ad SDK's variables read with their fallbacks once that SDK is up.

#include "ServicesFixture.h"
#include "engine/ui/Text.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/remoteconfig/RemoteConfigFetcher.h"
#include "services/remoteconfig/RemoteConfigHandler.h"
#include "services/remoteconfig/RemoteConfigVisualizer.h"

using servicestest::ServicesTest;

TEST_F(ServicesTest, RemoteConfigPanelListsEveryKeyOnceConfigsArrive) {
    // The fetch is made to fail, so the panel shows the defaults. It waits for the configs to be
    // initialised, not for a successful fetch.
    Platform({{"RemoteConfigSettings", "\"fetchMode\": \"Failure\""}});
    Spawn("Startup", R"({"name": "Startup", "children": [
      {"name": "Analytics", "components": [{"type": "AnalyticsManager"}]},
      {"name": "RemoteConfig", "components": [{"type": "RemoteConfigHandler",
        "boolConfigs": [{"key": "bannersEnabled", "defaultValue": true}],
        "floatConfigs": [{"key": "interstitialTimer", "defaultValue": 60}]}]}]})");
    // The slot is the pattern for one line. It starts inactive and sits inside the list that the
    // lines are added to.
    engine::GameObject* panel = Spawn("Panel", R"({"name": "Panel", "components": [{"type": "RemoteConfigVisualizer",
        "slot": "List/Slot"}], "children": [{"name": "List", "children": [
          {"name": "Slot", "active": false, "components": [{"type": "UI.Text"}]}]}]})");
    ASSERT_TRUE(RunUntil([&] { return RemoteConfigHandler::Instance->configsInitialized; }));
    // Gives the panel time to notice that the configs are ready and to build its lines.
    run->Frames(2);
    std::vector<std::string> lines;
    engine::Transform* list = panel->GetTransform()->GetChild(0);
    for (size_t i = 0; i < list->ChildCount(); ++i) {
        engine::GameObject* line = list->GetChild(i)->GetGameObject();
        // Skips the inactive pattern slot, which is still a child of the list and would otherwise
        // count as a line.
        if (line->ActiveSelf()) lines.push_back(line->GetComponent<engine::Text>()->text);
    }
    // The order of the lines is left open. A tab separates key and value, and the float 60 is
    // written without decimals.
    EXPECT_THAT(lines, testing::UnorderedElementsAre("bannersEnabled\tTrue", "interstitialTimer\t60"));
}

TEST_F(ServicesTest, AdSdkVariablesReadWithTheirFallbacksOnceTheSdkIsUp) {
    Platform({{"AdSdkSettings", R"("remoteVariables": [{"name": "shopTheme", "value": "winter"}])"}});
    engine::AdMediationSdk::Current()->InitializeSdk({});
    RemoteConfigFetcher* fetcher =
        Spawn("Fetcher", R"({"name": "Fetcher", "components": [{"type": "RemoteConfigFetcher"}]})")
            ->GetComponent<RemoteConfigFetcher>();
    int fetchedEvents = 0;
    fetcher->OnConfigFetched.AddListener([&] { ++fetchedEvents; });
    // Starting the SDK takes some frames, so the variables must not count as fetched straight
    // after the call.
    EXPECT_FALSE(fetcher->IsFetched());
    ASSERT_TRUE(RunUntil([&] { return fetcher->IsFetched(); }));
    // Leaves room for a repeated event before the count is checked.
    run->Frames(5);
    EXPECT_EQ(fetchedEvents, 1);
    EXPECT_EQ(fetcher->GetVariable("shopTheme", "summer"), "winter");
    // The fallback is returned only for a name the SDK does not have; shopTheme above ignores it.
    EXPECT_EQ(fetcher->GetVariable("missing", "summer"), "summer");
}
