#include "engine/platform/PlatformServices.h"

#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/platform/LocalAdMediation.h"
#include "engine/platform/LocalAnalyticsBackEnd.h"
#include "engine/platform/LocalAttribution.h"
#include "engine/platform/LocalConsentModule.h"
#include "engine/platform/LocalCrossPromo.h"
#include "engine/platform/LocalHeaderBidding.h"
#include "engine/platform/LocalHttpClient.h"
#include "engine/platform/LocalPublisherSdk.h"
#include "engine/platform/LocalNotificationCenter.h"
#include "engine/platform/LocalRemoteConfig.h"
#include "engine/platform/LocalSocialSdk.h"
#include "engine/platform/LocalStoreReview.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

// A private copy of the settings asset at `path` (the stand-in may be changed by the command
// line's switches without touching the shared asset), or the defaults with a warning.
template <class T>
std::unique_ptr<T> LoadSettings(const char* path) {
    // A missing asset, one that does not load as T and a failed clone all fall through to the same
    // warning and a default-built T, so the result is never null and callers may write to it at
    // once.
    if (Resources::Exists(path))
        if (T* asset = Resources::Load<T>(path))
            if (auto copy = asset->template CloneAs<T>()) return copy;
    Log::Warning(std::string("Platform: no settings at ") + path + "; the stand-in uses its defaults");
    return std::make_unique<T>();
}

// Installs `local` as its interface's current instance unless one is installed; true when it did.
template <class I>
bool Take(I* local) {
    if (I::Installed()) return false;
    I::Install(local);
    return true;
}

// Removes `local` again when this run installed it and it is still in place.
template <class I>
void Give(I* local, bool installed) {
    // The flag alone is not enough: another instance may have been installed during the run, and
    // clearing the slot then would remove that one.
    if (installed && I::Installed() == local) I::Install(nullptr);
}

}  // namespace

void EnsurePlatformServices() {
    // Outside a run this does nothing. Inside one, a PlatformServices that already exists is left
    // as it is, so repeated calls are cheap and harmless.
    if (Runtime* rt = Runtime::Current()) {
        if (!rt->FindService<PlatformServices>()) rt->GetService<PlatformServices>();
    }
}

PlatformServices::PlatformServices(Runtime& runtime) {
    const bool headless = runtime.Options().headless;
    const PlatformOverrides& o = PlatformOverrides::Current();

    auto adSettings = LoadSettings<AdSdkSettings>("Platform/AdSdkSettings");
    // Tests whether the switch was given, not its value: with ad fill "off" the optional holds
    // false, the test still passes and fill becomes false.
    if (o.adFill) adSettings->fill = *o.adFill;
    auto consentSettings = LoadSettings<ConsentSettings>("Platform/ConsentSettings");
    if (o.consent) consentSettings->headlessAnswer = *o.consent;
    auto analyticsSettings = LoadSettings<AnalyticsSettings>("Platform/AnalyticsSettings");
    if (o.analytics) analyticsSettings->dependencyStatus = *o.analytics;
    auto remoteSettings = LoadSettings<RemoteConfigSettings>("Platform/RemoteConfigSettings");
    if (o.remoteConfig) remoteSettings->fetchMode = *o.remoteConfig;

    ads_ = std::make_unique<LocalAdMediation>(std::move(adSettings), queue_, headless);
    consent_ = std::make_unique<LocalConsentModule>(std::move(consentSettings), queue_, headless);
    analytics_ = std::make_unique<LocalAnalyticsBackEnd>(std::move(analyticsSettings), queue_);
    remoteConfig_ = std::make_unique<LocalRemoteConfig>(std::move(remoteSettings), queue_, runtime.Options().dataDir,
                                                        analytics_.get());
    attribution_ = std::make_unique<LocalAttribution>(LoadSettings<AttributionSettings>("Platform/AttributionSettings"),
                                                      consent_.get());
    social_ = std::make_unique<LocalSocialSdk>(LoadSettings<SocialSdkSettings>("Platform/SocialSdkSettings"), queue_);
    notifications_ = std::make_unique<LocalNotificationCenter>();
    review_ = std::make_unique<LocalStoreReview>(LoadSettings<StoreReviewSettings>("Platform/StoreReviewSettings"),
                                                 queue_, headless);
    auto biddingSettings = LoadSettings<HeaderBiddingSettings>("Platform/HeaderBiddingSettings");
    // The ad-fill switch covers header bidding too, so one switch turns off both ad loads and
    // bids.
    if (o.adFill) biddingSettings->fill = *o.adFill;
    headerBidding_ = std::make_unique<LocalHeaderBidding>(std::move(biddingSettings), queue_);
    crossPromo_ = std::make_unique<LocalCrossPromo>(LoadSettings<CrossPromoSettings>("Platform/CrossPromoSettings"));
    publisher_ = std::make_unique<LocalPublisherSdk>(LoadSettings<PublisherSettings>("Platform/PublisherSettings"));
    http_ = std::make_unique<LocalHttpClient>(LoadSettings<HttpSettings>("Platform/HttpSettings"), queue_);

    // Each slot is taken only when free, so a real SDK installed before the run keeps its place.
    installed_.ads = Take<AdMediationSdk>(ads_.get());
    installed_.consent = Take<ConsentModule>(consent_.get());
    installed_.analytics = Take<AnalyticsBackEnd>(analytics_.get());
    installed_.remoteConfig = Take<RemoteConfigService>(remoteConfig_.get());
    installed_.attribution = Take<AttributionSdk>(attribution_.get());
    installed_.social = Take<SocialSdk>(social_.get());
    installed_.notifications = Take<NotificationCenter>(notifications_.get());
    installed_.review = Take<StoreReview>(review_.get());
    installed_.headerBidding = Take<HeaderBiddingSdk>(headerBidding_.get());
    installed_.crossPromo = Take<CrossPromoView>(crossPromo_.get());
    installed_.publisher = Take<PublisherSdk>(publisher_.get());
    installed_.http = Take<HttpClient>(http_.get());

    runtime.AddFrameHook(FramePhase::Input, [this] { queue_.Drain(Time::RealtimeAsDouble()); });
    runtime.AddFrameHook(FramePhase::AfterUpdate, [this] {
        double now = Time::RealtimeAsDouble();
        ads_->Tick(now);
        review_->Tick(now);
        notifications_->Tick(NotificationCenter::Now());
    });
}

PlatformServices::~PlatformServices() {
    Give<AdMediationSdk>(ads_.get(), installed_.ads);
    Give<ConsentModule>(consent_.get(), installed_.consent);
    Give<AnalyticsBackEnd>(analytics_.get(), installed_.analytics);
    Give<RemoteConfigService>(remoteConfig_.get(), installed_.remoteConfig);
    Give<AttributionSdk>(attribution_.get(), installed_.attribution);
    Give<SocialSdk>(social_.get(), installed_.social);
    Give<NotificationCenter>(notifications_.get(), installed_.notifications);
    Give<StoreReview>(review_.get(), installed_.review);
    Give<HeaderBiddingSdk>(headerBidding_.get(), installed_.headerBidding);
    Give<CrossPromoView>(crossPromo_.get(), installed_.crossPromo);
    Give<PublisherSdk>(publisher_.get(), installed_.publisher);
    Give<HttpClient>(http_.get(), installed_.http);
    // The attribution stand-in listens to the consent module: it goes first.
    attribution_.reset();
}

}  // namespace engine
