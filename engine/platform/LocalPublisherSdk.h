#pragma once
// The publisher SDK's local stand-in: every report is appended as a JSON line to a file in the
// save folder, typed values kept:
//   {"frame": 12, "kind": "level", "event": "start", "level": 1, "attempt": 1, "missionType": "Level",
//    "missionName": "Level", "data": {"Character": 0}}
//   {"frame": 30, "kind": "rewarded", "event": "show", "placement": "revive_loseScreen", "network": "unknown", "data": {}}
//   {"frame": 31, "kind": "custom", "name": "First_launch", "data": {}}

#include <memory>

#include "engine/platform/PlatformSettings.h"
#include "engine/platform/PublisherSdk.h"

namespace engine {

class LocalPublisherSdk : public PublisherSdk {
public:
    explicit LocalPublisherSdk(std::unique_ptr<PublisherSettings> settings);

    void ReportGameStart() override;
    void ReportRewardedVideo(PublisherAdEvent event, const std::string& placement, const std::string& network,
                             const std::vector<AnalyticsParameter>& additionalData) override;
    void ReportInterstitial(PublisherAdEvent event, const std::string& placement, const std::string& network,
                            const std::vector<AnalyticsParameter>& additionalData) override;
    void ReportLevel(PublisherLevelEvent event, int level, int attempt, const std::string& missionType,
                     const std::string& missionName, const std::vector<AnalyticsParameter>& additionalData) override;
    void ReportShopEntered(const std::string& shopName, const std::string& shopId, const std::string& shopType) override;
    void ReportOptions(const std::string& action, const std::string& option) override;
    void CustomEvent(const std::string& name, const std::vector<AnalyticsParameter>& values) override;
    // Logged ("Publisher SDK: debugger entry shown"); there is no overlay on the desktop.
    void SetDebuggerVisible(bool visible) override;
    bool IsDebuggerVisible() const override { return debuggerVisible_; }

    std::string RecordsPath() const;

private:
    std::unique_ptr<PublisherSettings> settings_;
    bool debuggerVisible_ = false;
};

}  // namespace engine
