#pragma once
// The outside services of one run: makes the local stand-ins from their settings (data assets
// under "Platform/" in the resource store, with the command line's switches over them), installs
// each one as the current instance of its interface unless a real SDK was installed first, and
// drives them from the frame loop: at the start of every frame it hands the finished work of the
// services to the game (main thread only), and after Update it counts down the test ad, delivers
// due notifications and closes the review panel.
// Made on first use of any interface's Current() inside a run, or by the app at start-up.
// A component that wraps a service reaches it through the interface's Current().

#include <memory>
#include <string>

#include "engine/platform/MainThreadQueue.h"
#include "engine/runtime/Runtime.h"

namespace engine {

class LocalAdMediation;
class LocalConsentModule;
class LocalAnalyticsBackEnd;
class LocalRemoteConfig;
class LocalAttribution;
class LocalSocialSdk;
class LocalNotificationCenter;
class LocalStoreReview;
class LocalHeaderBidding;
class LocalCrossPromo;
class LocalPublisherSdk;
class LocalHttpClient;

class PlatformServices : public RuntimeService {
public:
    explicit PlatformServices(Runtime& runtime);
    ~PlatformServices() override;

    MainThreadQueue& Queue() { return queue_; }
    // The stand-ins of this run (installed or not).
    LocalAdMediation& Ads() { return *ads_; }
    LocalConsentModule& Consent() { return *consent_; }
    LocalAnalyticsBackEnd& Analytics() { return *analytics_; }
    LocalRemoteConfig& RemoteConfig() { return *remoteConfig_; }
    LocalAttribution& Attribution() { return *attribution_; }
    LocalSocialSdk& Social() { return *social_; }
    LocalNotificationCenter& Notifications() { return *notifications_; }
    LocalStoreReview& Review() { return *review_; }
    LocalHeaderBidding& HeaderBidding() { return *headerBidding_; }
    LocalCrossPromo& CrossPromo() { return *crossPromo_; }
    LocalPublisherSdk& Publisher() { return *publisher_; }
    LocalHttpClient& Http() { return *http_; }

private:
    MainThreadQueue queue_;
    std::unique_ptr<LocalAdMediation> ads_;
    std::unique_ptr<LocalConsentModule> consent_;
    std::unique_ptr<LocalAnalyticsBackEnd> analytics_;
    std::unique_ptr<LocalRemoteConfig> remoteConfig_;
    std::unique_ptr<LocalAttribution> attribution_;
    std::unique_ptr<LocalSocialSdk> social_;
    std::unique_ptr<LocalNotificationCenter> notifications_;
    std::unique_ptr<LocalStoreReview> review_;
    std::unique_ptr<LocalHeaderBidding> headerBidding_;
    std::unique_ptr<LocalCrossPromo> crossPromo_;
    std::unique_ptr<LocalPublisherSdk> publisher_;
    std::unique_ptr<LocalHttpClient> http_;
    // Which interfaces this run installed its stand-in for.
    struct Installed {
        bool ads = false, consent = false, analytics = false, remoteConfig = false;
        bool attribution = false, social = false, notifications = false, review = false;
        bool headerBidding = false, crossPromo = false, publisher = false, http = false;
    } installed_;
};

// Makes the current run's PlatformServices when there is a run and it has none yet.
void EnsurePlatformServices();

}  // namespace engine
