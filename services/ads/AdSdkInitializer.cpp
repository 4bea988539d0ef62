/*
 * Brings up the ad mediation SDK and then passes consent between it and the consent module. Start
 * configures the SDK and asks it to initialise; its report leads to OnAdSdkInitialized, which
 * starts a routine that waits for the splash logo before it sets up consent. From then on each
 * consent update copies the module's current answer into the SDK. The SDK and the consent module
 * are looked up afresh at each stage rather than kept, and a missing one ends that stage.
 */
#include "services/ads/AdSdkInitializer.h"

#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/platform/ConsentModule.h"
#include "engine/platform/PlatformIds.h"
#include "kit/core/QHelper.h"
#include "kit/scenes/game/SplashScreen.h"

namespace {

const char* ConsentDialogStateName(engine::ConsentDialogState state) {
    switch (state) {
        case engine::ConsentDialogState::Undetermined: return "Undetermined";
        case engine::ConsentDialogState::Applies: return "Applies";
        case engine::ConsentDialogState::DoesNotApply: return "DoesNotApply";
    }
    // Reached only by a value outside the enum's named states, which is then logged as
    // undetermined.
    return "Undetermined";
}

}  // namespace

// Both stores' ids are returned whatever the platform, and an id left unfilled stays in the list
// as an empty string.
std::vector<std::string> AdSdkInitializer::AdUnitIds() const {
    return {rewardedAdUnitAndroid,     rewardedAdUnitiOS,   interstitialAdUnitAndroid,
            interstitialAdUnitiOS,     bannerAdUnitAndroid, bannerAdUnitiOS};
}

void AdSdkInitializer::Start() {
    engine::AdMediationSdk* sdk = engine::AdMediationSdk::Current();
    // Returning here also means no listener is added, so the consent routine is never started from
    // this object.
    if (!sdk) {
        engine::Log::Error("Ad mediation SDK: not available; ads and consent stay off.");
        return;
    }
    const std::vector<std::string> ids = AdUnitIds();
    // Subscribed before InitializeSdk, so the report is heard even if it arrives during that call.
    // The key, the user id and the logging choice are likewise set before the SDK starts.
    sdk->Initialized.AddListener(this, &AdSdkInitializer::OnAdSdkInitialized);
    sdk->SetSdkKey(sdkKey);
    // The game's own random installation id, never a hardware identifier.
    sdk->SetUserId(NorvoKit::QHelper::GetDeviceId(false));
    sdk->SetVerboseLogging(false);
    sdk->InitializeSdk(ids);
    engine::Log::Info("<b>Ad mediation SDK: start called (key " + engine::RedactId(sdkKey) + ").</b>");
}

void AdSdkInitializer::OnAdSdkInitialized(engine::AdSdkConfiguration configuration) {
    engine::AdMediationSdk* sdk = engine::AdMediationSdk::Current();
    // The event alone is not taken as proof: the SDK must also say it is initialised, or consent
    // is not touched.
    if (!sdk || !sdk->IsInitialized()) {
        engine::Log::Error("Ad mediation SDK: reported its start but is not initialised; consent is not handed over.");
        return;
    }
    // Only the dialog state is carried on. Should the report come twice, the routine runs twice,
    // but consentHandlerAttached keeps the consent listener single.
    StartRoutine(InitializingGDPR(configuration.consentDialogState));
    engine::Log::Info(std::string("Ad mediation SDK: initialised; consent dialog state ") +
                      ConsentDialogStateName(configuration.consentDialogState) + ".");
}

engine::Routine AdSdkInitializer::InitializingGDPR(engine::ConsentDialogState state) {
    co_await engine::NextFrame{};
    // The consent dialog would cover the studio logo: it opens once the logo has played.
    engine::WaitUntil logoPlayed([] { return !SplashScreen::IsLogoPlaying(); });
    // Suspends until the condition holds. The consent module and the SDK are fetched after this
    // wait, not before, so the routine works with what exists at that time.
    co_await logoPlayed;
    engine::ConsentModule* consent = engine::ConsentModule::Current();
    engine::AdMediationSdk* sdk = engine::AdMediationSdk::Current();
    if (!consent || !sdk) {
        engine::Log::Error("Consent: no consent module; the ad SDK keeps its consent flag.");
        co_return;
    }
    // Once: every later answer (the settings popup asks again) reaches the SDK too. Bound to this
    // object, which lives as long as the process.
    if (!consentHandlerAttached) {
        // Attached before the Initialize calls below, so an answer announced while the module
        // initialises already reaches the SDK.
        consent->AdConsentUpdated.AddListener(this, &AdSdkInitializer::OnAdConsentUpdated);
        consentHandlerAttached = true;
    }
    switch (state) {
        case engine::ConsentDialogState::Applies:
            consent->Initialize(engine::ConsentUserStatus::Applies);
            break;
        case engine::ConsentDialogState::DoesNotApply:
            consent->Initialize(engine::ConsentUserStatus::DoesNotApply);
            break;
        case engine::ConsentDialogState::Undetermined:
            consent->Initialize(engine::ConsentUserStatus::Undetermined);
            // Here the module's present answer is copied at once, without waiting for an update;
            // later answers still arrive through the listener.
            sdk->SetHasUserConsent(consent->IsAdConsentGranted());
            break;
    }
}

// Reads the answer from the module at the time of the call, so after several quick updates the SDK
// ends with the latest one.
void AdSdkInitializer::OnAdConsentUpdated() {
    engine::ConsentModule* consent = engine::ConsentModule::Current();
    engine::AdMediationSdk* sdk = engine::AdMediationSdk::Current();
    if (consent && sdk) sdk->SetHasUserConsent(consent->IsAdConsentGranted());
}

ENGINE_REGISTER(AdSdkInitializer) {
    type.Name("AdSdkInitializer")
        .Base<engine::Component>()
        .Field("rewardedAdUnitAndroid", &AdSdkInitializer::rewardedAdUnitAndroid, "rewarded ad unit id, Android")
        .Field("rewardedAdUnitiOS", &AdSdkInitializer::rewardedAdUnitiOS, "rewarded ad unit id, iOS")
        .Field("interstitialAdUnitAndroid", &AdSdkInitializer::interstitialAdUnitAndroid, "interstitial ad unit id, Android")
        .Field("interstitialAdUnitiOS", &AdSdkInitializer::interstitialAdUnitiOS, "interstitial ad unit id, iOS")
        .Field("bannerAdUnitAndroid", &AdSdkInitializer::bannerAdUnitAndroid, "banner ad unit id, Android")
        .Field("bannerAdUnitiOS", &AdSdkInitializer::bannerAdUnitiOS, "banner ad unit id, iOS")
        .Field("sdkKey", &AdSdkInitializer::sdkKey, "the mediation SDK key");
}
