#pragma once
// A headless run for the start-up services: the platform stand-ins set up with short delays
// (settings written into the run's temporary data folder, each asset's members overridable), the
// kit's process-wide state reset, and start-up objects built from small inline templates.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/PlatformSettings.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/core/NorvoDebugger.h"
#include "kit/core/NorvoSettings.h"
#include "kit/core/TimeMachine.h"
#include "support/TestRuntime.h"

namespace servicestest {

inline const std::string kSdkKey = "SDKKEY-0123456789abcdefghijklmnopqrstuvwxyz_ABCDEFGHIJKLMNOPQRSTUVWXYZ-0123456789-wxyz";
inline const std::string kAppToken = "apptoken9876";

inline void ResetProcessState() {
    NorvoKit::NorvoSettings::settings.clear();
    NorvoKit::NorvoDebugger::settings.Reset();
    NorvoKit::TimeMachine::RemoveAllTimeScaleControls();
    engine::PlatformOverrides::Current() = {};
    engine::PlayerPrefs::DeleteAll();
}

class ServicesTest : public ::testing::Test {
protected:
    ServicesTest() {
        ResetProcessState();
        engine::Resources::UnloadAll();
        run = std::make_unique<test::TestRuntime>();
    }
    ~ServicesTest() override {
        run.reset();
        engine::Resources::UnloadAll();
        ResetProcessState();
    }

    // Writes the stand-ins' settings; `extra` maps an asset name ("AnalyticsSettings") to JSON
    // members laid over the short-delay defaults. Call before the first use of a service.
    void Platform(const std::map<std::string, std::string>& extra = {}) {
        auto write = [&](const std::string& name, const std::string& members) {
            auto it = extra.find(name);
            std::string text = "{\"type\": \"Platform." + name + "\", " + members +
                               (it == extra.end() ? "" : ", " + it->second) + "}";
            run->WriteResource("Platform/" + name + ".asset.json", text);
        };
        write("AdSdkSettings", "\"sdkKey\": \"" + kSdkKey + "\", \"initializeDelay\": 0.1, \"loadDelay\": 0.1");
        write("ConsentSettings", "\"answerDelay\": 0.1");
        write("AnalyticsSettings", "\"checkDelay\": 0.1");
        write("RemoteConfigSettings", "\"fetchDelay\": 0.1, \"timeout\": 0.5");
        write("AttributionSettings", "\"appToken\": \"" + kAppToken + "\"");
        write("SocialSdkSettings", "\"appId\": \"1234567890123456\", \"initializeDelay\": 0.1");
        write("StoreReviewSettings", "\"delay\": 0.1, \"panelDuration\": 0.2");
        write("HeaderBiddingSettings", "\"appId\": \"bidder-app\", \"bannerSlotId\": \"banner-slot\", "
              "\"interstitialSlotId\": \"inter-slot\", \"rewardedSlotId\": \"rewarded-slot\", \"bidDelay\": 0.1");
        write("CrossPromoSettings", "\"title\": \"Promo\"");
        write("PublisherSettings", "\"recordsFile\": \"publisher.jsonl\"");
        write("HttpSettings", "\"delay\": 0.1");
    }
    engine::PlatformServices& Services() { return run->Rt().GetService<engine::PlatformServices>(); }

    // Instantiates `rootJson` (an object in the template format) as a new object of the run.
    engine::GameObject* Spawn(const std::string& name, const std::string& rootJson) {
        run->WriteResource("Tests/" + name + ".template.json", "{\"root\": " + rootJson + "}");
        engine::Template* original = engine::Resources::LoadTemplate("Tests/" + name);
        return original ? engine::Instantiate(original) : nullptr;
    }

    bool RunUntil(const std::function<bool()>& done, int limit = 600) { return run->RunUntil(done, limit); }

    std::filesystem::path SaveDir() const { return run->SaveDir(); }
    static std::vector<std::string> Lines(const std::filesystem::path& file) { return test::TestRuntime::Lines(file); }
    // Messages of every captured line.
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (auto& e : log.Entries()) out.push_back(e.message);
        return out;
    }

    std::unique_ptr<test::TestRuntime> run;
    engine::LogCapture log;
};

}  // namespace servicestest
