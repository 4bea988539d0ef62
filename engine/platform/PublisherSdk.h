#pragma once
// The publisher SDK's analytics as the game uses it: typed reports of ads (rewarded videos and
// interstitials), levels, the shop and the options, the game start, custom events with named
// values, and its debugger entry (shown in developer builds). (Its consent dialog is the
// ConsentModule.) Main thread only. The local stand-in is LocalPublisherSdk, which appends every
// report to a JSON-lines file in the save folder.

#include <string>
#include <vector>

#include "engine/platform/AnalyticsBackEnd.h"

namespace engine {

enum class PublisherAdEvent { Show, Start, Collect, End, Click };
enum class PublisherLevelEvent { Start, Restart, Complete, Fail, Abandon };

class PublisherSdk {
public:
    virtual ~PublisherSdk() = default;

    // The installed SDK; the local stand-in of the current run when none was installed.
    static PublisherSdk* Current();
    static void Install(PublisherSdk* sdk);
    // The installed instance, without making the run's stand-ins; null when none.
    static PublisherSdk* Installed();

    virtual void ReportGameStart() = 0;
    // A rewarded video's show, start, collect or click, with its placement and ad network.
    virtual void ReportRewardedVideo(PublisherAdEvent event, const std::string& placement, const std::string& network,
                                     const std::vector<AnalyticsParameter>& additionalData) = 0;
    // An interstitial's show, start, end or click.
    virtual void ReportInterstitial(PublisherAdEvent event, const std::string& placement, const std::string& network,
                                    const std::vector<AnalyticsParameter>& additionalData) = 0;
    virtual void ReportLevel(PublisherLevelEvent event, int level, int attempt, const std::string& missionType,
                             const std::string& missionName, const std::vector<AnalyticsParameter>& additionalData) = 0;
    virtual void ReportShopEntered(const std::string& shopName, const std::string& shopId, const std::string& shopType) = 0;
    virtual void ReportOptions(const std::string& action, const std::string& option) = 0;
    virtual void CustomEvent(const std::string& name, const std::vector<AnalyticsParameter>& values) = 0;
    // The SDK's debugger entry, a developer overlay: shown or hidden.
    virtual void SetDebuggerVisible(bool visible) = 0;
    virtual bool IsDebuggerVisible() const = 0;
};

const char* PublisherAdEventName(PublisherAdEvent event);
const char* PublisherLevelEventName(PublisherLevelEvent event);

}  // namespace engine
