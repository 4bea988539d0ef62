// The outside SDKs' start-up: the ad SDK starts with the data's key, ids and the installation id;
// its consent dialog state is handed to the consent module in each of the three configurations and
// the SDK's consent flag follows every answer; attribution waits for consent and never starts on a
// decline; the social SDK activates the app and pauses the game while it hides it.

#include "ServicesFixture.h"
#include "engine/platform/AdMediationSdk.h"
#include "engine/platform/ConsentModule.h"
#include "engine/platform/LocalAttribution.h"
#include "engine/platform/LocalConsentModule.h"
#include "engine/platform/LocalSocialSdk.h"
#include "engine/platform/PlatformIds.h"
#include "engine/platform/SocialSdk.h"
#include "engine/time/Time.h"
#include "kit/core/QHelper.h"
#include "kit/core/TimeMachine.h"
#include "services/ads/AdSdkInitializer.h"
#include "services/ads/AttributionManager.h"
#include "services/ads/SocialSdkManager.h"

using servicestest::ServicesTest;

namespace {

// The ad unit ids differ only in their first digit, so each field can still be told from the
// others.
const char* kStartup = R"({"name": "Startup", "children": [
  {"name": "Ads", "components": [{"type": "AdSdkInitializer", "sdkKey": "KEY-abcdefghijklmnopqrstuvwxyz0123456789-abcdefghijklmnopqrstuvwxyz0123456789_ABCDEFGHIJ",
    "rewardedAdUnitAndroid": "0123456789abcdef", "rewardedAdUnitiOS": "1123456789abcdef",
    "interstitialAdUnitAndroid": "2123456789abcdef", "interstitialAdUnitiOS": "3123456789abcdef",
    "bannerAdUnitAndroid": "4123456789abcdef", "bannerAdUnitiOS": "5123456789abcdef"}]},
  {"name": "Attribution", "components": [{"type": "AttributionManager", "appTokenAndroid": "androidtoken", "appTokenIOS": "iostoken1234"}]}]})";

class SdkStartupTest : public ServicesTest {
protected:
    // The dialog state and the headless answer must be set before the components are spawned,
    // since those start the SDKs. The two pointers are fetched afterwards, once the platform
    // services are in place.
    void Launch(const std::string& dialogState, const std::string& answer) {
        Platform({{"AdSdkSettings", "\"consentDialogState\": \"" + dialogState + "\""},
                  {"ConsentSettings", "\"headlessAnswer\": \"" + answer + "\""}});
        Spawn("Startup", kStartup);
        sdk = engine::AdMediationSdk::Current();
        consent = engine::ConsentModule::Current();
    }
    engine::LocalAttribution& Attribution() { return Services().Attribution(); }

    engine::AdMediationSdk* sdk = nullptr;
    engine::ConsentModule* consent = nullptr;
};

}  // namespace

TEST_F(SdkStartupTest, StartsTheAdSdkWithTheDataIdsAndTheInstallationId) {
    Launch("Applies", "Accept");
    run->Frames(1);
    // The same installation id the start-up is expected to hand over as the user id; the log may
    // show it only in its redacted form.
    const std::string deviceId = NorvoKit::QHelper::GetDeviceId(false);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Ad SDK: user id set (" + engine::RedactId(deviceId) + ")"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, engine::RedactId("5123456789abcdef")));
    // Being started and being initialised are separate steps: the call is logged within the first
    // frame, while the wait below covers the rest.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Ad mediation SDK: start called"));
    for (auto& e : log.Entries()) {  // no identifier is ever printed whole
        EXPECT_EQ(e.message.find("0123456789abcdef"), std::string::npos) << e.message;
        EXPECT_EQ(e.message.find(deviceId), std::string::npos) << e.message;
    }
    ASSERT_TRUE(RunUntil([&] { return sdk->IsInitialized(); }));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Ad mediation SDK: initialised; consent dialog state Applies."));
}

// Each consent dialog state reaches the consent module as its user status, and the SDK's consent
// flag ends as the player's answer (or granted when consent does not apply).
TEST_F(SdkStartupTest, ConsentIsHandedOverInEachConfiguration) {
    struct Case {
        const char* state;
        const char* answer;
        const char* initialisedLine;
        bool dialogOpens;
        bool consentAfter;
        bool attributionRuns;
    };
    // In the DoesNotApply row the prepared answer is Decline, yet consent ends as granted. The
    // dialog never opens, so that answer is never given. The two Undetermined rows behave like the
    // Applies rows: the player is asked and the answer decides.
    const Case cases[] = {
        {"Applies", "Accept", "Consent: initialised, consent applies", true, true, true},
        {"Applies", "Decline", "Consent: initialised, consent applies", true, false, false},
        {"DoesNotApply", "Decline", "Consent: initialised, consent does not apply", false, true, true},
        {"Undetermined", "Accept", "Consent: initialised, consent undetermined", true, true, true},
        {"Undetermined", "Decline", "Consent: initialised, consent undetermined", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " / " + c.answer);
        // The runtime is torn down before the resources and process state it relies on, and a new
        // one is built last, so no answer carries over from the previous row.
        run.reset();
        engine::Resources::UnloadAll();
        servicestest::ResetProcessState();
        run = std::make_unique<test::TestRuntime>();
        log.Clear();
        Launch(c.state, c.answer);
        bool opened = false;
        // Added before any frame has run, so an opening that follows directly on initialisation is
        // not missed.
        consent->Opened.AddListener([&] { opened = true; });
        ASSERT_TRUE(RunUntil([&] { return consent->IsInitialized(); }));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Info, c.initialisedLine));
        // Initialised does not yet mean answered. The flag and the attribution are settled only
        // once the consent is known.
        ASSERT_TRUE(RunUntil([&] { return consent->IsConsentKnown(); }));
        run->Frames(5);
        EXPECT_EQ(opened, c.dialogOpens);
        EXPECT_EQ(sdk->HasUserConsent(), c.consentAfter);
        EXPECT_EQ(AttributionManager::IsInitialized, c.attributionRuns);
        EXPECT_EQ(Attribution().IsEnabled(), c.attributionRuns);
        // The configuration is checked only where attribution was started; on a decline there is
        // nothing to compare.
        if (c.attributionRuns) {
            EXPECT_EQ(Attribution().Config().appToken, "androidtoken");
            EXPECT_EQ(Attribution().Config().environment, engine::AttributionEnvironment::Production);
            EXPECT_TRUE(Attribution().Config().sendInBackground);
        }
    }
}

TEST_F(SdkStartupTest, TheSdkConsentFlagFollowsALaterAnswerAndAttributionStartsOnlyThen) {
    // LeaveOpen leaves the dialog standing without an answer, so the test can give the answers
    // itself.
    Launch("Applies", "LeaveOpen");
    ASSERT_TRUE(RunUntil([&] { return consent->IsActive(); }));
    run->Frames(5);
    EXPECT_FALSE(AttributionManager::IsInitialized);  // consent unknown: attribution waits

    // No frame runs between an answer and its checks, here or below, so the flag and the
    // attribution must follow within the call itself.
    consent->Decline();
    EXPECT_FALSE(sdk->HasUserConsent());
    EXPECT_FALSE(AttributionManager::IsInitialized);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Attribution: not started, the player declined consent."));

    // An earlier decline is not final: attribution that was held back starts on the later
    // acceptance, in the same run.
    consent->Show();  // the settings popup asks again
    consent->Accept();
    EXPECT_TRUE(sdk->HasUserConsent());
    EXPECT_TRUE(AttributionManager::IsInitialized);
}

// The consent module gets its state from the ad SDK, so if that never finishes starting, consent
// stays uninitialised and attribution keeps waiting.
TEST_F(SdkStartupTest, AnSdkThatNeverStartsHandsOverNoConsent) {
    Platform({{"AdSdkSettings", "\"neverInitializes\": true"}});
    // Spawns the data directly, because Launch would write its own ad SDK settings in place of
    // this one.
    Spawn("Startup", kStartup);
    run->Frames(120);
    EXPECT_FALSE(engine::ConsentModule::Current()->IsInitialized());
    EXPECT_FALSE(AttributionManager::IsInitialized);
}

namespace {

// A social SDK that hides the game on demand, as a login view would on a phone.
class HidingSocialSdk : public engine::SocialSdk {
public:
    // Reports completion within the call itself, so the manager can activate the app at once. The
    // flag and the hide callback are stored first, which leaves the object ready when onInit calls
    // back into it.
    void Initialize(std::function<void()> onInit, std::function<void(bool)> onHide) override {
        initialized = true;
        hide = std::move(onHide);
        onInit();
    }
    bool IsInitialized() const override { return initialized; }
    void ActivateApp() override { ++activations; }
    bool initialized = false;
    int activations = 0;
    // Kept so that a test can play the SDK's part: false means the game is now hidden, true that
    // it is shown again.
    std::function<void(bool)> hide;
};

}  // namespace

TEST_F(SdkStartupTest, SocialSdkActivatesTheAppAndPausesTheGameWhileItHidesIt) {
    HidingSocialSdk social;
    // Must be installed before the manager is spawned, or the manager would start the platform's
    // own social SDK.
    engine::SocialSdk::Install(&social);
    Platform();
    Spawn("Social", R"({"name": "Social", "components": [{"type": "SocialSdkManager"}]})");
    run->Frames(1);
    EXPECT_EQ(social.activations, 1);
    // An empty std::function would throw when called, so the test stops here if the manager passed
    // no callback.
    ASSERT_TRUE(social.hide);
    social.hide(false);
    // Hiding stops game time altogether, and showing the game again brings the scale back to 1.
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    social.hide(true);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    // The SDK object lives on this test's stack, so it must be uninstalled before the function
    // returns and the installed pointer dangles.
    engine::SocialSdk::Install(nullptr);
}

TEST_F(SdkStartupTest, SocialSdkStandInInitialisesThenActivates) {
    Platform();
    Spawn("Social", R"({"name": "Social", "components": [{"type": "SocialSdkManager"}]})");
    ASSERT_TRUE(RunUntil([&] { return Services().Social().Activations() > 0; }));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Social SDK: initialised and app activated."));
}
