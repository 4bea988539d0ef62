#pragma once
// The settings popup: four switches (sound effects, music, vibration, notifications), the current
// language with a button to the language list, the installation id for support, a privacy button
// that reopens the consent dialog, links, the version label and, in developer builds, a button to
// the scene's developer options. One popup lives for the whole process: the launch hook after the
// first scene creates it and keeps it through scene loads (a load closes it at once), and every
// screen opens it through buttons bound to SettingsPopupOpener. While open it stops game time
// under "settingsPopup"; the consent dialog, while shown, stops it under "gdpr".
//
// Each switch acts at once and is kept by the service that owns it: the sound and music players
// and the notification service save their own mute flags; vibration is the engine's haptics
// switch, saved here under "SETTINGS_VIBRATION_ENABLED". Every switch reports SettingOn or
// SettingOff with its name ("SFX", "Music", "Vibration", "Notification"), which the level's
// analytics hooks send on.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/KitEvents.h"
#include "kit/tween/ToggleWithMotion.h"

class SettingsPopup : public engine::Component {
public:
    static constexpr const char* kTimeScaleControllerId = "settingsPopup";
    static constexpr const char* kConsentControllerId = "gdpr";
    static constexpr const char* kVibrationKey = "SETTINGS_VIBRATION_ENABLED";
    // The names the switches report.
    static constexpr const char* kSfx = "SFX";
    static constexpr const char* kMusic = "Music";
    static constexpr const char* kVibration = "Vibration";
    static constexpr const char* kNotification = "Notification";

    bool pauseGame = true;
    engine::Handle<engine::UIElementGroup> uieg;
    engine::Handle<engine::GameObject> privacyPolicyButton;
    engine::Handle<NorvoKit::UI::ToggleWithMotion> sfxToggle;
    engine::Handle<NorvoKit::UI::ToggleWithMotion> musicToggle;
    engine::Handle<NorvoKit::UI::ToggleWithMotion> vibrationToggle;
    engine::Handle<NorvoKit::UI::ToggleWithMotion> notificationsToggle;
    engine::Handle<engine::Text> currentLanguageTxt;
    engine::Handle<engine::Text> userIdTxt;
    NorvoKit::StringEvent SettingOn;
    NorvoKit::StringEvent SettingOff;
    // Hides the privacy button (a build setting; off in shipped data).
    bool ios14 = false;
    // The switches were set once more after the first opening.
    bool togglesAdjusted = false;

    // Sets the haptics switch from the saved vibration choice.
    void Awake() override;
    // Sets the switches to the current states, writes the labels, then starts listening.
    void OnEnable() override;
    void OnDisable() override;

    // Shows the popup (privacy button by the consent rule) and stops game time when pauseGame.
    void Open();
    // Hides the popup and gives game time back.
    void Close();
    // Hides it at once (a scene load).
    void CloseImmediately();
    // Shows the publisher's consent dialog again.
    void OpenPrivacyPolicy();
    // Opens a link with the system.
    void OpenURL(std::string url);
    bool IsOpen() const;

    // Whether the privacy button shows: not ios14, the ad SDK initialised and consent applying.
    bool ShouldShowPrivacyButton() const;
    // The language label of a locale: its culture's native name up to the first blank (the code
    // itself when the culture is unknown).
    static std::string LanguageLabel(const std::string& localeCode);
    // Rewrites the language label from the selected locale.
    void UpdateLanguageLabel();

private:
    // Sets the four switches to the services' states; with report off the handlers ignore it.
    void SetTogglesToCurrentStates(bool report);
    void OnSfxChanged(bool on);
    void OnMusicChanged(bool on);
    void OnVibrationChanged(bool on);
    void OnNotificationsChanged(bool on);
    void Report(const char* name, bool on);
    void OnConsentOpened();
    void OnConsentClosed();
    void OnGameReset();
    engine::Routine AdjustTogglesAtEndOfFrame();
    engine::Routine PauseForConsentNextFrame();
    engine::Routine ResumeAfterConsentNextFrame();

    engine::ListenerId sfxListener_ = 0;
    engine::ListenerId musicListener_ = 0;
    engine::ListenerId vibrationListener_ = 0;
    engine::ListenerId notificationsListener_ = 0;
    engine::ListenerId consentOpenedListener_ = 0;
    engine::ListenerId consentClosedListener_ = 0;
    engine::ListenerId resetListener_ = 0;
    int localeListener_ = 0;
    bool quiet_ = false;
};

// The one settings popup of the process.
class SettingsPopupController {
public:
    static constexpr const char* kTemplatePath = "Screens/SettingsPopup";

    static engine::Handle<SettingsPopup> settingsPopup;

    // Launch hook, after the first scene has loaded: creates the popup and keeps it across loads.
    static void Initialize();
    // Forward to the popup; nothing before it exists.
    static void Open();
    static void Close();
    static SettingsPopup* Get() { return settingsPopup.Get(); }
    // Forgets the popup and the scene listener (tests start each runtime afresh).
    static void Reset();

private:
    static void OnSceneLoaded(engine::Scene scene);
    static engine::ListenerId sceneListener_;
};

// Placed on the buttons that open the settings: forwards to the controller.
class SettingsPopupOpener : public engine::Component {
public:
    void Open() { SettingsPopupController::Open(); }
    void Close() { SettingsPopupController::Close(); }
};

// A label that reads "V" and the application's version.
class GameVersionText : public engine::Component {
public:
    void Awake() override;
};
