// The shipped start-up objects: the template carries every service once, its remote-config
// defaults are the ones the data's remote-config file serves, it survives scene loads, and a second
// copy never wakes its services.

#include <nlohmann/json.hpp>

#include "ServicesFixture.h"
#include "engine/core/World.h"
#include "services/StartupServices.h"
#include "services/ads/AdSdkInitializer.h"
#include "services/ads/OrlumAdsManager.h"
#include "services/ads/AttributionManager.h"
#include "services/ads/SocialSdkManager.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/clock/DateTimeManager.h"
#include "services/remoteconfig/RemoteConfigHandler.h"

using servicestest::ServicesTest;

namespace {

// Returns the whole file as text. A file that can't be opened gives an empty string without
// failing here, so the error appears later, where the text is used or parsed.
std::string ReadSource(const std::string& relative) {
    std::ifstream in(std::string(ARENA_SOURCE_DATA_DIR) + "/" + relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class StartupServicesTest : public ServicesTest {
protected:
    // Returns null when the template can't be loaded. No frame is run here, so a test can check
    // the state straight after the copy is made.
    engine::GameObject* Place() {
        engine::Template* original = engine::Resources::LoadTemplate("StartupServices");
        return original ? engine::Instantiate(original) : nullptr;
    }
    // Copies the shipped resources into the test run's own folder. Call it before Place, which
    // loads the template by name.
    void SetUpShipped() {
        Platform();
        run->WriteResource("StartupServices.template.json", ReadSource("resources/StartupServices.template.json"));
        // The selected hero's index the analytics facade reports.
        run->WriteResource("Hero/Roster/SelectedCharacter.asset.json", ReadSource("resources/Hero/Roster/SelectedCharacter.asset.json"));
        // The player's level, whose changes send level-up records.
        run->WriteResource("Player/Player Level.asset.json", ReadSource("resources/Player/Player Level.asset.json"));
    }
};

}  // namespace

// Checks the template in stages: components straight after placing, default values one frame
// later, and finally the fetch and the ad SDK, which need more frames.
TEST_F(StartupServicesTest, CarriesEveryServiceWithTheServersDefaults) {
    SetUpShipped();
    engine::GameObject* root = Place();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    ASSERT_NE(root->GetComponentInChildren<AnalyticsManager>(), nullptr);
    ASSERT_NE(root->GetComponentInChildren<AdSdkInitializer>(), nullptr);
    ASSERT_NE(root->GetComponentInChildren<AttributionManager>(), nullptr);
    ASSERT_NE(root->GetComponentInChildren<SocialSdkManager>(), nullptr);
    OrlumAdsManager* ads = root->GetComponentInChildren<OrlumAdsManager>();
    ASSERT_NE(ads, nullptr);
    // The ads manager and the SDK initializer sit in the same template and must agree on the
    // banner unit.
    EXPECT_EQ(ads->BannerAdUnit(), root->GetComponentInChildren<AdSdkInitializer>()->bannerAdUnitAndroid);
    ASSERT_NE(root->GetComponentInChildren<DateTimeManager>(), nullptr);
    RemoteConfigHandler* handler = root->GetComponentInChildren<RemoteConfigHandler>();
    ASSERT_NE(handler, nullptr);
    run->Frames(1);

    // Before any fetch the defaults are what the server file serves, so a failed fetch changes nothing.
    const nlohmann::json server = nlohmann::json::parse(ReadSource("remoteconfig/defaults.json"));
    EXPECT_EQ(handler->GetBool("interstitialsEnabled"), server.at("interstitialsEnabled").get<bool>());
    EXPECT_EQ(handler->GetBool("bannersEnabled"), server.at("bannersEnabled").get<bool>());
    EXPECT_FLOAT_EQ(handler->GetFloat("interstitialStartTime"), server.at("interstitialStartTime").get<float>());
    EXPECT_FLOAT_EQ(handler->GetFloat("interstitialTimer"), server.at("interstitialTimer").get<float>());
    // Four values are compared by name above. The equal count also catches a key present on one
    // side only, such as five defaults against four served.
    EXPECT_EQ(handler->GetAllConfigs().size(), server.size());

    // Waited for only after the defaults are compared; otherwise fetched values could stand in for
    // them.
    ASSERT_TRUE(RunUntil([&] { return handler->configsInitialized; }));
    ASSERT_TRUE(RunUntil([&] { return engine::AdMediationSdk::Current()->IsInitialized(); }));
}

TEST_F(StartupServicesTest, SurvivesSceneLoadsAndASecondCopyNeverWakes) {
    SetUpShipped();
    engine::GameObject* first = Place();
    run->Frames(1);
    AnalyticsManager* analytics = first->GetComponentInChildren<AnalyticsManager>();
    RemoteConfigHandler* handler = first->GetComponentInChildren<RemoteConfigHandler>();

    // Unloading every scene takes ordinary scene objects with it, so the start-up root must be
    // kept outside them to pass the checks below.
    run->World().UnloadAllScenes();
    run->Frames(1);
    ASSERT_TRUE(StartupServices::Instance);
    EXPECT_EQ(StartupServices::Instance->GetGameObject(), first);

    // The first copy's start-up lines are dropped, so a dependency message found later would point
    // to the second copy.
    log.Clear();
    engine::GameObject* second = Place();
    // The second copy is destroyed during the next frame. The handle then tests false, whereas the
    // raw pointer would dangle.
    engine::Handle<engine::GameObject> secondHandle(second);
    // Checked before any frame runs: the second copy must not take over the instances even for the
    // short time it exists.
    EXPECT_EQ(AnalyticsManager::Instance.Get(), analytics);
    EXPECT_EQ(RemoteConfigHandler::Instance.Get(), handler);
    EXPECT_FALSE(log.Contains(engine::LogLevel::Info, "Analytics back end: checking dependencies"));
    run->Frames(1);
    EXPECT_FALSE(secondHandle);
    EXPECT_EQ(StartupServices::Instance->GetGameObject(), first);
}
