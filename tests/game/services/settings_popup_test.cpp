// The settings popup: each switch acting at once on its service and reporting its name, the first
// opening's one-time report, vibration read at launch, game time stopped while open (stacked with
// the pause menu's), the privacy button's rule, the consent dialog's pause one frame after it opens
// and closes, a scene load closing the popup, and a relaunch keeping every choice.

#include <cstdlib>

#include "engine/core/Application.h"
#include "engine/platform/ConsentModule.h"
#include "engine/time/Time.h"
#include "kit/core/QHelper.h"
#include "tests/game/services/SettingsFixture.h"

using NorvoKit::MobileNotifications::NotificationsManager;
using NorvoKit::UI::ToggleWithMotion;
using settingstest::SettingsTest;

namespace {

// Each table row pairs a switch with its service's state and its saved key, so one loop checks all
// four alike. A row flips its switch off and then on again, which leaves the service as it was
// found.
TEST_F(SettingsTest, EachSwitchActsOnItsServiceAtOnceAndReportsItsName) {
    Start();
    struct Case {
        const char* name;
        // A pointer to member, so the table names the field and the loop looks it up on the live
        // popup.
        engine::Handle<ToggleWithMotion> SettingsPopup::*toggle;
        bool (*on)();  // the service's state, read back
        const char* key;
        // Three keys store "muted", so off saves 1, while the vibration key stores "enabled", so
        // off saves 0. The value saved for on is 1 - savedWhenOff: 0 for SFX, 1 for vibration.
        int savedWhenOff;
    } cases[] = {
        {"SFX", &SettingsPopup::sfxToggle, [] { return !NorvoKit::SFXPlayer::IsMuted(); }, "NORVOKIT_SFXPLAYER_ISMUTED", 1},
        {"Music", &SettingsPopup::musicToggle, [] { return !NorvoKit::MusicPlayer::IsMuted(); }, "NORVOKIT_MUSICPLAYER_ISMUTED", 1},
        {"Vibration", &SettingsPopup::vibrationToggle, [] { return engine::Haptics::IsEnabled(); }, "SETTINGS_VIBRATION_ENABLED", 0},
        {"Notification", &SettingsPopup::notificationsToggle, [] { return !NotificationsManager::IsMuted(); },
         "NORVOKIT_NOTIFICATIONS_ISMUTED", 1},
    };
    for (const Case& c : cases) {
        ToggleWithMotion* toggle = (Popup()->*c.toggle).Get();
        ASSERT_NE(toggle, nullptr) << c.name;
        EXPECT_TRUE(toggle->IsOn()) << c.name << " shows the fresh install's state";
        // Emptied for each row, so the list compared at the end holds just this switch's two
        // reports in order.
        reported.clear();
        toggle->Switch();
        EXPECT_FALSE(c.on()) << c.name;
        // The default of -1 is neither saved value, so a key that was not written fails the check
        // instead of passing as 0.
        EXPECT_EQ(engine::PlayerPrefs::GetInt(c.key, -1), c.savedWhenOff) << c.name;
        toggle->Switch();
        EXPECT_TRUE(c.on()) << c.name;
        EXPECT_EQ(engine::PlayerPrefs::GetInt(c.key, -1), 1 - c.savedWhenOff) << c.name;
        EXPECT_EQ(reported, (std::vector<std::string>{std::string(c.name) + " off", std::string(c.name) + " on"}));
    }
}

TEST_F(SettingsTest, TheFirstOpeningReportsEverySwitchOnceAndStopsGameTimeUntilClosed) {
    Start();
    // With the key removed here, the 1 read after the opening must have been written since.
    engine::PlayerPrefs::DeleteKey(SettingsPopup::kVibrationKey);
    // One service is muted beforehand, so the expected "Music off" proves that the reports follow
    // the real states and that setting the switches again does not turn everything on.
    NorvoKit::MusicPlayer::SetIsMuted(true);
    MakePopup();
    // Drops whatever was reported during set-up, leaving the opening's own reports.
    reported.clear();

    SettingsPopupController::Open();
    EXPECT_TRUE(reported.empty()) << "the switches are set again at the end of the frame";
    rt.Frames(1);
    EXPECT_EQ(reported, (std::vector<std::string>{"SFX on", "Music off", "Vibration on", "Notification on"}));
    EXPECT_TRUE(NorvoKit::MusicPlayer::IsMuted()) << "setting again keeps the states";
    EXPECT_EQ(engine::PlayerPrefs::GetInt(SettingsPopup::kVibrationKey, -1), 1) << "and writes the vibration key";
    EXPECT_TRUE(Popup()->togglesAdjusted);
    EXPECT_TRUE(Popup()->IsOpen());
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    EXPECT_EQ(Requests("settingsPopup"), 1);

    // Stacked with the pause menu's request: closing the popup leaves the menu's pause.
    NorvoKit::TimeMachine::SetTimeScale("pauseMenu", 0);
    // Each pause is held under its own name. Removing "settingsPopup" leaves "pauseMenu" at 0, so
    // the scale stays 0 until that request goes too.
    SettingsPopupController::Close();
    rt.Frames(1);
    EXPECT_EQ(Requests("settingsPopup"), 0);
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    NorvoKit::TimeMachine::RemoveTimeScaleControl("pauseMenu");
    rt.Frames(1);
    EXPECT_EQ(engine::Time::TimeScale(), 1);

    reported.clear();
    SettingsPopupController::Open();
    // The first opening reported after one frame, so two frames are enough for a repeated report
    // to show up.
    rt.Frames(2);
    EXPECT_TRUE(reported.empty()) << "later openings report nothing by themselves";

    // A scene load closes it at once and lifts its pause.
    EnterHome();
    // There is no Close call after the second opening, so the scene load alone must have closed
    // the popup.
    EXPECT_FALSE(Popup()->IsOpen());
    EXPECT_EQ(Requests("settingsPopup"), 0);
}

TEST_F(SettingsTest, VibrationIsReadAtLaunchAndTheLabelsAreWritten) {
    // Saved before Start, since the value has to be in place when the launch reads it.
    engine::PlayerPrefs::SetInt(SettingsPopup::kVibrationKey, 0);
    Start();
    EXPECT_FALSE(engine::Haptics::IsEnabled());
    EXPECT_FALSE(Popup()->vibrationToggle->IsOn());
    // The capture begins after the start-up, so a Verbose line counted here can come only from the
    // pulse requested next.
    engine::LogCapture pulses;
    engine::Haptics::Emphasis(1, 1);
    EXPECT_EQ(pulses.Count(engine::LogLevel::Verbose), 0) << "no pulse while vibration is off";

    // Haptics are still off from the first half, so finding them on afterwards shows that the
    // missing key was applied as on and not merely left alone.
    engine::PlayerPrefs::DeleteKey(SettingsPopup::kVibrationKey);
    MakePopup();
    EXPECT_TRUE(engine::Haptics::IsEnabled()) << "absent means on";

    EXPECT_EQ(Popup()->userIdTxt->text, NorvoKit::QHelper::GetDeviceId(false));
    // Two empty strings would also pass the comparison above, so the id must have content too.
    EXPECT_FALSE(Popup()->userIdTxt->text.empty());
    EXPECT_EQ(Popup()->currentLanguageTxt->text, "English");
    EXPECT_EQ(engine::World::Current()->Find("SettingsPopup/Window/Version")->GetComponent<engine::Text>()->text,
              "V" + engine::Application::Version());
}

// Each condition changes while the popup is closed and is followed by a new Open, so what is
// tested is the choice made at opening.
TEST_F(SettingsTest, ThePrivacyButtonShowsOnlyWhenConsentAppliesToAnInitialisedSdk) {
    Start({{"AdSdkSettings", "\"consentDialogState\": \"Applies\""}});
    engine::GameObject* privacy = engine::World::Current()->Find("SettingsPopup/Window/Privacy");
    ASSERT_NE(privacy, nullptr);
    // If the SDK were already up, the hidden button below would prove nothing about waiting for
    // it.
    ASSERT_FALSE(Sdk()->IsInitialized());
    SettingsPopupController::Open();
    EXPECT_FALSE(privacy->ActiveSelf()) << "not before the SDK is up";
    SettingsPopupController::Close();

    ASSERT_TRUE(rt.RunUntil([&] { return Sdk()->IsInitialized(); }));
    SettingsPopupController::Open();
    EXPECT_TRUE(privacy->ActiveSelf());
    SettingsPopupController::Close();

    // Consent still applies and the SDK is still up, so this flag alone accounts for the button
    // being hidden.
    Popup()->ios14 = true;
    SettingsPopupController::Open();
    EXPECT_FALSE(privacy->ActiveSelf()) << "the build setting hides it";
    SettingsPopupController::Close();
}

TEST_F(SettingsTest, ThePrivacyButtonStaysHiddenWhereConsentDoesNotApply) {
    Start();
    engine::GameObject* privacy = engine::World::Current()->Find("SettingsPopup/Window/Privacy");
    ASSERT_NE(privacy, nullptr);
    // Waiting for the SDK first rules out its start-up as the reason the button is hidden.
    ASSERT_TRUE(rt.RunUntil([&] { return Sdk()->IsInitialized(); }));
    SettingsPopupController::Open();
    EXPECT_FALSE(privacy->ActiveSelf());
}

TEST_F(SettingsTest, TheConsentDialogStopsGameTimeAFrameAfterItOpensAndFreesItAFrameAfterItCloses) {
    // "LeaveOpen" keeps the dialog up until the test calls Accept, which gives it time to check
    // single frames in between.
    Start({{"ConsentSettings", "\"headlessAnswer\": \"LeaveOpen\""}, {"AdSdkSettings", "\"consentDialogState\": \"Applies\""}});
    engine::ConsentModule* consent = engine::ConsentModule::Current();
    // The start-up asks on a first launch; answer it so the privacy button asks again.
    ASSERT_TRUE(rt.RunUntil([&] { return consent->IsActive(); }));
    consent->Accept();
    // The pause is lifted a frame after the dialog closes. Without this wait, the start-up
    // dialog's request could still be counted in the checks below.
    rt.Frames(2);
    ASSERT_EQ(Requests("gdpr"), 0);

    Popup()->OpenPrivacyPolicy();
    ASSERT_TRUE(consent->IsActive());
    // No frame has run since the dialog opened, so the request is not there yet; the next frame
    // adds it.
    EXPECT_EQ(Requests("gdpr"), 0);
    rt.Frames(1);
    EXPECT_EQ(Requests("gdpr"), 1);
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    consent->Accept();
    EXPECT_EQ(Requests("gdpr"), 1);
    rt.Frames(1);
    EXPECT_EQ(Requests("gdpr"), 0);

    // An opening that closes within the frame pauses nothing and says so.
    log.Clear();
    // Raises the event by hand while the dialog is inactive, so the check made a frame later finds
    // nothing to pause for.
    consent->Opened.Invoke();
    rt.Frames(1);
    EXPECT_EQ(Requests("gdpr"), 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info,
                             "GDPR - Open callback was invoked but after waiting for a frame we found that the GDPR popup "
                             "isn't active, not pausing the game."));
}

TEST_F(SettingsTest, ARelaunchKeepsEveryChoice) {
    Start();
    Popup()->sfxToggle->Switch();
    Popup()->musicToggle->Switch();
    Popup()->vibrationToggle->Switch();
    Popup()->notificationsToggle->Switch();
    Slot("fr")->button->Press();

    // A new process: the services read their keys, the game starts in English, the popup is made.
    DestroyPopup();
    // Haptics and language are set to the opposite of the saved choices, so the final checks pass
    // only if those choices are read back.
    engine::Haptics::SetEnabled(true);
    Loc().SelectLocale("en");
    NorvoKit::SFXPlayer::Initialize();
    NorvoKit::MusicPlayer::Initialize();
    NotificationsManager::Initialize();
    // Made after the services have loaded, so its switches show the loaded states. Vibration and
    // language have no Initialize call here; they return with the popup.
    MakePopup();
    EXPECT_TRUE(NorvoKit::SFXPlayer::IsMuted());
    EXPECT_TRUE(NorvoKit::MusicPlayer::IsMuted());
    EXPECT_TRUE(NotificationsManager::IsMuted());
    EXPECT_FALSE(engine::Haptics::IsEnabled());
    EXPECT_FALSE(Popup()->sfxToggle->IsOn());
    EXPECT_FALSE(Popup()->musicToggle->IsOn());
    EXPECT_FALSE(Popup()->vibrationToggle->IsOn());
    EXPECT_FALSE(Popup()->notificationsToggle->IsOn());
    EXPECT_EQ(Loc().SelectedLocale(), "fr");
    EXPECT_EQ(Popup()->currentLanguageTxt->text, "français");
}

}  // namespace
