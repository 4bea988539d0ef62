// The build's own platform settings and remote-config values load without a fault: every asset
// of the stand-ins is there with its identifiers, and the server's values carry the keys the
// ad service reads.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/platform/PlatformSettings.h"

using namespace engine;

TEST(ShippedPlatformSettings, LoadWithoutFaultsAndCarryTheirIdentifiers) {
    const std::filesystem::path data = ARENA_SOURCE_DATA_DIR;
    const std::string previousRoot = Resources::Root();
    Resources::SetRoot((data / "resources").string());
    LogCapture log;
    auto* ads = Resources::Load<AdSdkSettings>("Platform/AdSdkSettings");
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->sdkKey.size(), 86u);
    for (const std::string& id : {ads->rewardedAdUnitId, ads->interstitialAdUnitId, ads->bannerAdUnitId}) {
        EXPECT_EQ(id.size(), 16u);
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    }
    EXPECT_TRUE(ads->fill);
    EXPECT_NE(Resources::Load<ConsentSettings>("Platform/ConsentSettings"), nullptr);
    EXPECT_NE(Resources::Load<AnalyticsSettings>("Platform/AnalyticsSettings"), nullptr);
    EXPECT_NE(Resources::Load<RemoteConfigSettings>("Platform/RemoteConfigSettings"), nullptr);
    auto* attribution = Resources::Load<AttributionSettings>("Platform/AttributionSettings");
    ASSERT_NE(attribution, nullptr);
    EXPECT_FALSE(attribution->appToken.empty());
    EXPECT_NE(Resources::Load<SocialSdkSettings>("Platform/SocialSdkSettings"), nullptr);
    EXPECT_NE(Resources::Load<StoreReviewSettings>("Platform/StoreReviewSettings"), nullptr);
    // The bidder's ids are UUIDs; its testing mode and logging stay off in shipped data.
    auto* bidder = Resources::Load<HeaderBiddingSettings>("Platform/HeaderBiddingSettings");
    ASSERT_NE(bidder, nullptr);
    for (const std::string& id : {bidder->appId, bidder->bannerSlotId, bidder->interstitialSlotId, bidder->rewardedSlotId})
        EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"))) << id;
    EXPECT_FALSE(bidder->debugMode);
    EXPECT_NE(Resources::Load<CrossPromoSettings>("Platform/CrossPromoSettings"), nullptr);
    EXPECT_NE(Resources::Load<PublisherSettings>("Platform/PublisherSettings"), nullptr);
    // The HTTP stand-in answers in shipped runs: no failure mode left on.
    auto* http = Resources::Load<HttpSettings>("Platform/HttpSettings");
    ASSERT_NE(http, nullptr);
    EXPECT_EQ(http->failure, HttpFailure::None);
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
    Resources::SetRoot(previousRoot);

    std::ifstream in(data / "remoteconfig" / "defaults.json");
    auto values = nlohmann::json::parse(in);
    EXPECT_TRUE(values.at("interstitialsEnabled").is_boolean());
    EXPECT_TRUE(values.at("bannersEnabled").is_boolean());
    EXPECT_GT(values.at("interstitialStartTime").get<double>(), 0);
    EXPECT_GT(values.at("interstitialTimer").get<double>(), 0);
}
