#include "services/ads/AdsDevMenu.h"

#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/data/Resources.h"
#include "services/StartupServices.h"
#include "services/ads/OrlumAdsManager.h"

namespace {
// The ad service; on the first press in a menu opened on its own, the start-up objects are placed
// (the ad SDK then starts, so the first ad may not be ready yet).
OrlumAdsManager* Ads() {
    if (!StartupServices::Instance && !OrlumAdsManager::Instance)
        if (engine::Template* startup = engine::Resources::LoadTemplate("StartupServices")) engine::Instantiate(startup);
    OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
    if (!ads) engine::Log::Warning("Developer menu: there is no ad service");
    return ads;
}
}  // namespace

void AdsDevMenu::ShowTestRewardedAd() {
    if (OrlumAdsManager* ads = Ads()) ads->ShowRewardedAd("test");
}
void AdsDevMenu::ShowAdBreak() {
    if (OrlumAdsManager* ads = Ads()) ads->SetAdBreakVisibility(true);
}
void AdsDevMenu::HideAdBreak() {
    if (OrlumAdsManager* ads = Ads()) ads->SetAdBreakVisibility(false);
}
void AdsDevMenu::ShowCrossPromo() {
    if (OrlumAdsManager* ads = Ads()) ads->ShowCrossPromoAd(10, 30, 80, 25, 0);
}
void AdsDevMenu::HideCrossPromo() {
    if (OrlumAdsManager* ads = Ads()) ads->HideCrossPromoAd();
}

ENGINE_REGISTER(AdsDevMenu) {
    type.Name("AdsDevMenu")
        .Base<engine::Component>()
        .Method("ShowTestRewardedAd", &AdsDevMenu::ShowTestRewardedAd)
        .Method("ShowAdBreak", &AdsDevMenu::ShowAdBreak)
        .Method("HideAdBreak", &AdsDevMenu::HideAdBreak)
        .Method("ShowCrossPromo", &AdsDevMenu::ShowCrossPromo)
        .Method("HideCrossPromo", &AdsDevMenu::HideCrossPromo);
}
