#pragma once
// A headless run with the platform stand-ins, set up from settings written into the run's
// temporary data folder (short delays, known identifiers), and a clean preferences store.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data/Resources.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/PlatformSettings.h"
#include "engine/prefs/PlayerPrefs.h"
#include "support/TestRuntime.h"

namespace platform_test {

inline const std::string kSdkKey = "SDKKEY-0123456789abcdefghijklmnopqrstuvwxyz_ABCDEFGHIJKLMNOPQRSTUVWXYZ-0123456789-wxyz";
inline const std::string kRewarded = "aaaa1111bbbb2222";
inline const std::string kInterstitial = "cccc3333dddd4444";
inline const std::string kBanner = "eeee5555ffff6666";
inline const std::string kAppToken = "apptoken9876";
inline const std::string kSocialAppId = "1234567890123456";

// Writes the stand-ins' settings; `extra` maps an asset name to JSON members appended to it.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PlayerPrefs::DeleteAll();
        engine::PlatformOverrides::Current() = {};
        run = std::make_unique<test::TestRuntime>();
    }
    void TearDown() override {
        run.reset();
        engine::PlatformOverrides::Current() = {};
        engine::PlayerPrefs::DeleteAll();
    }

    // Writes the settings (each asset's members, with `extra` members overriding) and returns
    // the run's platform services.
    engine::PlatformServices& Start(const std::string& adExtra = {}, const std::string& consentExtra = {},
                                    const std::string& analyticsExtra = {}, const std::string& remoteExtra = {}) {
        Write("AdSdkSettings", "\"sdkKey\": \"" + kSdkKey + "\", \"rewardedAdUnitId\": \"" + kRewarded +
                                   "\", \"interstitialAdUnitId\": \"" + kInterstitial + "\", \"bannerAdUnitId\": \"" +
                                   kBanner + "\", \"initializeDelay\": 0.1, \"loadDelay\": 0.1, \"testAdDuration\": 1",
              adExtra);
        Write("ConsentSettings", "\"answerDelay\": 0.1", consentExtra);
        Write("AnalyticsSettings", "\"checkDelay\": 0.1", analyticsExtra);
        Write("RemoteConfigSettings", "\"fetchDelay\": 0.1, \"timeout\": 1", remoteExtra);
        Write("AttributionSettings", "\"appToken\": \"" + kAppToken + "\"", {});
        Write("SocialSdkSettings", "\"appId\": \"" + kSocialAppId + "\", \"initializeDelay\": 0.1", {});
        Write("StoreReviewSettings", "\"delay\": 0.1", reviewExtra);
        Write("HeaderBiddingSettings", "\"appId\": \"bidder-app\", \"bidDelay\": 0.1", biddingExtra);
        Write("CrossPromoSettings", "\"title\": \"Promo\"", {});
        Write("PublisherSettings", "\"recordsFile\": \"publisher.jsonl\"", {});
        Write("HttpSettings", "\"delay\": 0.1", httpExtra);
        return run->Rt().GetService<engine::PlatformServices>();
    }

    void Write(const std::string& name, const std::string& members, const std::string& extra) {
        std::string text = "{\"type\": \"Platform." + name + "\", " + members + (extra.empty() ? "" : ", " + extra) + "}";
        run->WriteResource("Platform/" + name + ".asset.json", text);
    }

    bool RunUntil(const std::function<bool()>& done, int limit = 600) { return run->RunUntil(done, limit); }

    std::filesystem::path SaveDir() const { return run->SaveDir(); }

    static std::vector<std::string> Lines(const std::filesystem::path& file) { return test::TestRuntime::Lines(file); }

    std::unique_ptr<test::TestRuntime> run;
    std::string reviewExtra;  // members added to the store review settings by Start
    std::string biddingExtra; // members added to the header-bidding settings by Start
    std::string httpExtra;    // members added to the HTTP stand-in's settings by Start
};

}  // namespace platform_test
