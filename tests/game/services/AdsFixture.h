/*
 * Boot drives the whole set-up in a fixed order: it writes the scenes and build list, launches the
 * game, writes the platform settings, then builds the start-up objects from one JSON template and
 * keeps pointers to the root and the ad service. A test then usually calls Ready to let the
 * start-up delays run out, moves between scenes with EnterLevel and EnterHome, and judges the
 * outcome from the service's fields, the files in the save folder or the log. Anything that
 * changes the set-up has to be given to Boot or set before it.
 */
#pragma once
// A headless game for the ad service and the analytics facade: splash, home and one level scene
// (the standard level rig), level progression on, the platform stand-ins with short delays and
// the start-up objects (analytics, remote config with its table defaults, the ad SDK start-up,
// the ad service with its two panels) kept through scene loads.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/platform/AdMediationSdk.h"
#include "engine/platform/LocalAdMediation.h"
#include "engine/platform/PlatformServices.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/TimeMachine.h"
#include "services/ads/OrlumAdsManager.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/remoteconfig/RemoteConfigHandler.h"
#include "combat/health/Healthy.h"
#include "combat/hero/CharacterAttacker.h"
#include "combat/hero/Player.h"
#include "tests/game/run/LevelFixture.h"

namespace adstest {

// Boot enters these three as the Android ad units and gives the iOS entries different ids. Ready
// asks the SDK about the first one, so the constants and the start-up JSON must stay in step.
inline const std::string kRewardedUnit = "0123456789abcdef";
inline const std::string kInterUnit = "2123456789abcdef";
inline const std::string kBannerUnit = "4123456789abcdef";

// Boot writes these as the default values of the remote config table, so a test changes one field
// and leaves the rest.
struct RemoteValues {
    bool interstitialsEnabled = true;
    bool bannersEnabled = true;
    float interstitialStartTime = 0;
    float interstitialTimer = 10;
};

class AdsTest : public gametest::LevelTest {
protected:
    // The overrides are global and outlive a test, so they are cleared on both sides: nothing left
    // by an earlier test leaks in, and nothing set here leaks out.
    AdsTest() { engine::PlatformOverrides::Current() = {}; }
    ~AdsTest() override { engine::PlatformOverrides::Current() = {}; }

    // The stand-ins' settings; `extra` maps an asset name to JSON members laid over the defaults.
    void Platform(const std::map<std::string, std::string>& extra = {}) {
        // An override is appended, not merged: `"answerDelay": 2` for ConsentSettings gives
        // `"answerDelay": 0.1, "answerDelay": 2`, the override being the later of the two. It must
        // come without a leading comma, and a name that is not written below is ignored.
        auto write = [&](const std::string& name, const std::string& members) {
            auto it = extra.find(name);
            rt.WriteResource("Platform/" + name + ".asset.json", "{\"type\": \"Platform." + name + "\", " + members +
                                                                     (it == extra.end() ? "" : ", " + it->second) + "}");
        };
        // Consent does not apply unless a test says so: no dialog, and no loads from its closing.
        write("AdSdkSettings", R"("initializeDelay": 0.1, "loadDelay": 0.1, "testAdDuration": 0.5, "revenuePerAd": 0.02,
          "consentDialogState": "DoesNotApply")");
        write("ConsentSettings", R"("answerDelay": 0.1)");
        write("AnalyticsSettings", R"("checkDelay": 0.1)");
        // The fetch takes less than the timeout, so by default it has time to finish.
        write("RemoteConfigSettings", R"("fetchDelay": 0.1, "timeout": 0.5)");
        write("AttributionSettings", R"("appToken": "apptoken9876")");
        write("SocialSdkSettings", R"("appId": "1234567890123456", "initializeDelay": 0.1)");
        write("StoreReviewSettings", R"("delay": 0.1)");
        write("HeaderBiddingSettings", R"("appId": "bidder-app", "bannerSlotId": "banner-slot",
          "interstitialSlotId": "inter-slot", "rewardedSlotId": "rewarded-slot", "bidDelay": 0.1)");
        write("CrossPromoSettings", R"("title": "Promo")");
        write("PublisherSettings", R"("recordsFile": "publisher.jsonl")");
        write("HttpSettings", R"("delay": 0.1)");
    }

    // The build (splash, home, level 1), progression, then the start-up objects; `adsFields` are
    // JSON members added to the ad service.
    void Boot(const RemoteValues& remote = {}, const std::map<std::string, std::string>& platform = {},
              const std::string& adsFields = "", const std::string& analyticsFields = "") {
        rt.WriteData("scenes/Splash.scene.json", R"({"objects": [{"name": "Splash"}]})");
        rt.WriteData("scenes/Home.scene.json", R"({"objects": [{"name": "Home"}]})");
        // `levelObjects` is read here and follows the hub object without a separator, which is why
        // each entry brings its own comma.
        rt.WriteData("scenes/Level1.scene.json", std::string(R"({"objects": [)") + gametest::kHero + "," +
                                                     gametest::kCameraRig + "," + gametest::kHudCanvas + "," +
                                                     HubObject() + levelObjects + "]}");
        // The order fixes the scene indices: splash 0, home 1, level 2. `Level1IndexInBuild` below
        // and the index EnterHome waits for depend on it.
        engine::SceneManager::SetBuildList(rt.DataDir().string(),
                                           {"scenes/Splash.scene.json", "scenes/Home.scene.json", "scenes/Level1.scene.json"});
        Launch(R"("Level1IndexInBuild": 2)");
        // Written before the start-up objects are instantiated, so the settings are in place when
        // those start.
        Platform(platform);
        auto b = [](bool v) { return v ? std::string("true") : std::string("false"); };
        auto f = [](float v) { return std::to_string(v); };
        // `analyticsFields` and `adsFields` are spliced in straight after an existing member, so
        // unlike the platform overrides each must begin with a comma when not empty. The object
        // names matter too: the ad service refers to "AdSdk" and the "Canvas/..." panels by them.
        const std::string startup = R"({"name": "Startup", "components": [{"type": "StartupServices"}], "children": [
  {"name": "Analytics", "components": [{"type": "AnalyticsManager")" + analyticsFields + R"(}]},
  {"name": "RemoteConfig", "components": [{"type": "RemoteConfigHandler",
    "boolConfigs": [{"key": "interstitialsEnabled", "defaultValue": )" + b(remote.interstitialsEnabled) +
                                    R"(}, {"key": "bannersEnabled", "defaultValue": )" + b(remote.bannersEnabled) + R"(}],
    "floatConfigs": [{"key": "interstitialStartTime", "defaultValue": )" + f(remote.interstitialStartTime) +
                                    R"(}, {"key": "interstitialTimer", "defaultValue": )" + f(remote.interstitialTimer) + R"(}]}]},
  {"name": "AdSdk", "components": [{"type": "AdSdkInitializer", "sdkKey": "KEY-abcdefghijklmnopqrstuvwxyz0123456789-abcdefghijklmnopqrstuvwxyz0123456789_ABCDEFGHIJ",
    "rewardedAdUnitAndroid": ")" + kRewardedUnit + R"(", "rewardedAdUnitiOS": "1123456789abcdef",
    "interstitialAdUnitAndroid": ")" + kInterUnit + R"(", "interstitialAdUnitiOS": "3123456789abcdef",
    "bannerAdUnitAndroid": ")" + kBannerUnit + R"(", "bannerAdUnitiOS": "5123456789abcdef"}]},
  {"name": "Attribution", "components": [{"type": "AttributionManager", "appTokenAndroid": "androidtoken", "appTokenIOS": "iostoken1234"}]},
  {"name": "Ads", "components": [{"type": "OrlumAdsManager", "adSdkInitializer": "AdSdk",
    "adNotReadyUIEG": "Canvas/NotReady", "adBreakUIEG": "Canvas/AdBreak")" + adsFields + R"(}]},
  {"name": "Canvas", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"}], "children": [
    {"name": "NotReady", "components": [{"type": "UI.RectTransform"}, {"type": "UI.UIElementGroup", "startVisible": false}]},
    {"name": "AdBreak", "components": [{"type": "UI.RectTransform"}, {"type": "UI.UIElementGroup", "startVisible": false}]}]}]})";
        rt.WriteResource("Tests/Startup.template.json", "{\"root\": " + startup + "}");
        engine::Template* original = engine::Resources::LoadTemplate("Tests/Startup");
        // A failed ASSERT leaves only Boot, not the calling test, which goes on with `ads` still
        // null.
        ASSERT_NE(original, nullptr);
        root = engine::Instantiate(original);
        ads = root->GetComponentInChildren<OrlumAdsManager>();
        ASSERT_NE(ads, nullptr);
    }
    // Runs until both start conditions hold and the first ads have loaded (or failed to).
    bool Ready() {
        // The second wait begins only once the first has succeeded. It also ends on a failed load,
        // when the retry count rises above 0, so true does not promise a rewarded ad;
        // interstitials and banners are not looked at.
        return rt.RunUntil([&] { return ads->remoteConfigsInitialized && ads->adSdkInitialized; }) &&
               rt.RunUntil([&] { return Sdk()->IsRewardedAdReady(kRewardedUnit) || ads->retryAttemptRewarded > 0; });
    }
    void EnterLevel() {
        NorvoKit::ProgressManager::LoadLevel(1);
        rt.Frames(2);
    }
    void EnterHome() {
        NorvoKit::ProgressManager::GoToHome();
        // Index 1 is the home scene in Boot's build list.
        rt.RunUntil([] { return ActiveIndex() == 1; });
    }
    engine::AdMediationSdk* Sdk() { return engine::AdMediationSdk::Current(); }
    engine::PlatformServices& Services() { return rt.Rt().GetService<engine::PlatformServices>(); }
    // True only while the ad service's id is the active time controller; a pause held under
    // another id reads as false.
    static bool Paused() { return NorvoKit::TimeMachine::influenceReceiver().activeControllerId == "ads"; }
    engine::UIElementGroup* NotReadyPanel() {
        // Searched from the template's root name, so it needs Boot to have run; the result is used
        // without a null check.
        return engine::World::Current()->Find("Startup/Canvas/NotReady")->GetComponent<engine::UIElementGroup>();
    }
    std::vector<std::string> LinesOf(const std::string& file) const { return test::TestRuntime::Lines(rt.SaveDir() / file); }
    // The lines of a JSON-lines file of the save folder whose `key` is `value`.
    std::vector<std::string> LinesWith(const std::string& file, const std::string& key, const std::string& value) const {
        std::vector<std::string> out;
        // A plain text match on `"key":"value"` with no space after the colon. It finds string
        // values only, so a number such as `"count":3` never matches, while a key inside a nested
        // object does.
        for (auto& line : LinesOf(file))
            if (line.find("\"" + key + "\":\"" + value + "\"") != std::string::npos) out.push_back(line);
        return out;
    }
    int CountLines(const std::string& text) const {
        int n = 0;
        // Counts log entries, not occurrences: a message holding the text twice adds 1.
        for (auto& e : log.Entries()) n += e.message.find(text) != std::string::npos;
        return n;
    }

    // Both stay null until Boot has built the start-up objects.
    engine::GameObject* root = nullptr;
    OrlumAdsManager* ads = nullptr;
    // More objects of the level scene, each after a comma (",{...}").
    std::string levelObjects;
};

}  // namespace adstest
