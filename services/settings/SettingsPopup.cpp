/*
 * Runs the game's settings popup: its switches, language label, privacy button and the pauses that
 * go with it. The controller builds the popup from a template at launch, keeps it across scene
 * loads and closes it if it is open when a new scene arrives. Between OnEnable and OnDisable the
 * popup listens to its switches, the consent module, locale changes and game resets. A switch
 * change goes to the matching service and then out through SettingOn or SettingOff, while quiet_
 * holds back changes the popup makes only to refresh its display. Pauses are time-scale requests
 * under an id, and each is lifted with the id that made it.
 */
#include "services/settings/SettingsPopup.h"

#include "engine/audio/Haptics.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Launch.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/data/Resources.h"
#include "engine/loc/GameLocalization.h"
#include "engine/platform/AdMediationSdk.h"
#include "engine/platform/ConsentModule.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/audio/MusicPlayer.h"
#include "kit/audio/SFXPlayer.h"
#include "kit/core/GameReset.h"
#include "kit/core/QHelper.h"
#include "kit/core/TimeMachine.h"
#include "kit/notifications/NotificationsManager.h"

using NorvoKit::MobileNotifications::NotificationsManager;
using NorvoKit::UI::ToggleWithMotion;

namespace {

// The saved vibration choice: on when the key holds 1 or is absent.
bool SavedVibration() { return engine::PlayerPrefs::GetInt(SettingsPopup::kVibrationKey, 1) == 1; }

}  // namespace

// The saved choice takes effect as soon as the popup is created at launch, without waiting for the
// player to open it.
void SettingsPopup::Awake() { engine::Haptics::SetEnabled(SavedVibration()); }

void SettingsPopup::OnEnable() {
    // The switches show the current states before the handlers listen, so showing them changes
    // nothing and reports nothing.
    SetTogglesToCurrentStates(false);
    UpdateLanguageLabel();
    // The installation id the ad SDK gets; shown for support, never logged.
    if (engine::Text* id = userIdTxt.Get()) id->SetText(NorvoKit::QHelper::GetDeviceId(false));

    // Each id is kept so that OnDisable can remove exactly this listener; a switch missing from
    // the template leaves its id at 0.
    if (ToggleWithMotion* t = sfxToggle.Get()) sfxListener_ = t->OnValueChanged.AddListener(this, &SettingsPopup::OnSfxChanged);
    if (ToggleWithMotion* t = musicToggle.Get())
        musicListener_ = t->OnValueChanged.AddListener(this, &SettingsPopup::OnMusicChanged);
    if (ToggleWithMotion* t = vibrationToggle.Get())
        vibrationListener_ = t->OnValueChanged.AddListener(this, &SettingsPopup::OnVibrationChanged);
    if (ToggleWithMotion* t = notificationsToggle.Get())
        notificationsListener_ = t->OnValueChanged.AddListener(this, &SettingsPopup::OnNotificationsChanged);
    if (engine::ConsentModule* consent = engine::ConsentModule::Current()) {
        consentOpenedListener_ = consent->Opened.AddListener(this, &SettingsPopup::OnConsentOpened);
        consentClosedListener_ = consent->Closed.AddListener(this, &SettingsPopup::OnConsentClosed);
    }
    if (engine::Localization* loc = engine::GameLocalization::Current()) {
        engine::Handle<SettingsPopup> self(this);
        // The new code passed in is ignored, because UpdateLanguageLabel asks the localization for
        // the selected locale itself.
        localeListener_ = loc->AddChangeListener([self](const std::string&) {
            if (SettingsPopup* popup = self.Get()) popup->UpdateLanguageLabel();
        });
    }
    resetListener_ = NorvoKit::GameReset::OnGameReset.AddListener(this, &SettingsPopup::OnGameReset);
}

void SettingsPopup::OnDisable() {
    // The id is taken by reference and cleared even when the switch is already gone, so no old id
    // is left for the next enabling.
    const auto detach = [](const engine::Handle<ToggleWithMotion>& toggle, engine::ListenerId& id) {
        if (ToggleWithMotion* t = toggle.Get()) t->OnValueChanged.RemoveListener(id);
        id = 0;
    };
    detach(sfxToggle, sfxListener_);
    detach(musicToggle, musicListener_);
    detach(vibrationToggle, vibrationListener_);
    detach(notificationsToggle, notificationsListener_);
    if (engine::ConsentModule* consent = engine::ConsentModule::Installed()) {
        consent->Opened.RemoveListener(consentOpenedListener_);
        consent->Closed.RemoveListener(consentClosedListener_);
    }
    consentOpenedListener_ = consentClosedListener_ = 0;
    if (engine::Localization* loc = engine::GameLocalization::Find()) loc->RemoveChangeListener(localeListener_);
    localeListener_ = 0;
    NorvoKit::GameReset::OnGameReset.RemoveListener(resetListener_);
    resetListener_ = 0;
}

// Sets the four switches from the state of their services. With report false, the handlers return
// at once on seeing quiet_; with report true, they run as if the player had set each switch.
void SettingsPopup::SetTogglesToCurrentStates(bool report) {
    quiet_ = !report;
    // A player without the sound modules hears nothing either way: show them as on.
    const bool sfxOn = !(NorvoKit::SFXPlayer::initialized && NorvoKit::SFXPlayer::isMuted);
    // A switch shows the opposite of the mute flag, and reads off only when the player is
    // initialized and muted.
    const bool musicOn = !(NorvoKit::MusicPlayer::initialized && NorvoKit::MusicPlayer::isMuted);
    if (ToggleWithMotion* t = sfxToggle.Get()) t->SetValue(sfxOn, true);
    if (ToggleWithMotion* t = musicToggle.Get()) t->SetValue(musicOn, true);
    if (ToggleWithMotion* t = vibrationToggle.Get()) t->SetValue(engine::Haptics::IsEnabled(), true);
    if (ToggleWithMotion* t = notificationsToggle.Get()) t->SetValue(!NotificationsManager::IsMuted(), true);
    // Lowered again in either case, so the player's next tap gets through to the handlers.
    quiet_ = false;
}

void SettingsPopup::Report(const char* name, bool on) {
    // The event chosen carries the state and the argument carries the setting's name, so a
    // listener needs both events to follow one switch.
    if (on) SettingOn.Invoke(name);
    else SettingOff.Invoke(name);
}

void SettingsPopup::OnSfxChanged(bool on) {
    if (quiet_) return;
    // Without an initialized player nothing is muted, but the change is still reported below.
    if (NorvoKit::SFXPlayer::initialized) NorvoKit::SFXPlayer::SetIsMuted(!on);
    Report(kSfx, on);
}

void SettingsPopup::OnMusicChanged(bool on) {
    if (quiet_) return;
    if (NorvoKit::MusicPlayer::initialized) NorvoKit::MusicPlayer::SetIsMuted(!on);
    Report(kMusic, on);
}

void SettingsPopup::OnVibrationChanged(bool on) {
    if (quiet_) return;
    engine::Haptics::SetEnabled(on);
    // The popup saves this choice itself. The 1 and 0 written here are what SavedVibration tests
    // for at the next launch and after a reset.
    engine::PlayerPrefs::SetInt(kVibrationKey, on ? 1 : 0);
    Report(kVibration, on);
}

void SettingsPopup::OnNotificationsChanged(bool on) {
    if (quiet_) return;
    // With an argument IsMuted sets the state, without one it reads it; the switch means "on", so
    // the value is reversed.
    NotificationsManager::IsMuted(!on);
    Report(kNotification, on);
}

bool SettingsPopup::ShouldShowPrivacyButton() const {
    if (ios14) return false;
    const engine::AdMediationSdk* sdk = engine::AdMediationSdk::Current();
    // The configuration is read only once the SDK is initialized. Open asks again each time, so a
    // button missing at first can appear at a later opening.
    return sdk && sdk->IsInitialized() &&
           sdk->Configuration().consentDialogState == engine::ConsentDialogState::Applies;
}

void SettingsPopup::Open() {
    // Decided before the panel is shown, so the button is already in its right state when the
    // panel appears.
    if (engine::GameObject* privacy = privacyPolicyButton.Get()) privacy->SetActive(ShouldShowPrivacyButton());
    if (engine::UIElementGroup* group = uieg.Get()) group->Show(false);
    if (!togglesAdjusted) StartRoutine(AdjustTogglesAtEndOfFrame());
    // The request is filed under the popup's own id, so closing takes back this pause and no
    // other.
    if (pauseGame) NorvoKit::TimeMachine::SetTimeScale(kTimeScaleControllerId, 0);
}

engine::Routine SettingsPopup::AdjustTogglesAtEndOfFrame() {
    co_await engine::EndOfFrame{};
    // Set again, with the handlers listening: the states stay as they are, the vibration key is
    // written and each switch reports its state once.
    SetTogglesToCurrentStates(true);
    // Set only after the pass has run, so a routine that ends before the end of the frame leaves
    // the work to the next opening.
    togglesAdjusted = true;
}

void SettingsPopup::Close() {
    if (engine::UIElementGroup* group = uieg.Get()) group->Hide(false);
    // pauseGame has to hold the same value at opening and closing: if it were cleared in between,
    // the request for 0 would stay in force.
    if (pauseGame) NorvoKit::TimeMachine::RemoveTimeScaleControl(kTimeScaleControllerId);
}

void SettingsPopup::CloseImmediately() {
    // Here the group is told to hide with true where Close passes false; the scene-load handler
    // uses this path. The pause is lifted just as in Close.
    if (engine::UIElementGroup* group = uieg.Get()) group->Hide(true);
    if (pauseGame) NorvoKit::TimeMachine::RemoveTimeScaleControl(kTimeScaleControllerId);
}

bool SettingsPopup::IsOpen() const {
    const engine::UIElementGroup* group = uieg.Get();
    return group && group->IsVisible();
}

void SettingsPopup::OpenPrivacyPolicy() {
    if (engine::ConsentModule* consent = engine::ConsentModule::Current()) consent->Show();
}

void SettingsPopup::OpenURL(std::string url) { engine::Application::OpenURL(url); }

void SettingsPopup::OnConsentOpened() { StartRoutine(PauseForConsentNextFrame()); }

void SettingsPopup::OnConsentClosed() { StartRoutine(ResumeAfterConsentNextFrame()); }

engine::Routine SettingsPopup::PauseForConsentNextFrame() {
    // The opened event alone is not trusted to mean that the dialog is showing. One frame later
    // its state is checked, and time stops only if it is still active.
    co_await engine::NextFrame{};
    const engine::ConsentModule* consent = engine::ConsentModule::Installed();
    if (consent && consent->IsActive()) {
        // A separate id from the popup's own pause, so closing the settings does not restart time
        // under an open consent dialog.
        NorvoKit::TimeMachine::SetTimeScale(kConsentControllerId, 0);
    } else {
        engine::Log::Info(
            "GDPR - Open callback was invoked but after waiting for a frame we found that the GDPR popup isn't active, "
            "not pausing the game.");
    }
}

engine::Routine SettingsPopup::ResumeAfterConsentNextFrame() {
    // The same one-frame wait as for the pause: removing the request at once could come before a
    // pause that is still waiting to be made.
    co_await engine::NextFrame{};
    NorvoKit::TimeMachine::RemoveTimeScaleControl(kConsentControllerId);
}

std::string SettingsPopup::LanguageLabel(const std::string& localeCode) {
    const engine::Localization* loc = engine::GameLocalization::Current();
    const engine::CultureInfo* culture = loc ? loc->FindCulture(localeCode) : nullptr;
    if (!culture) return localeCode;
    // Keeps the name up to its first space: "français (France)" becomes "français". Without a
    // space, find gives npos and the whole name stays. An unknown culture has already returned the
    // bare code above.
    return culture->nativeName.substr(0, culture->nativeName.find(' '));
}

void SettingsPopup::UpdateLanguageLabel() {
    engine::Text* label = currentLanguageTxt.Get();
    const engine::Localization* loc = engine::GameLocalization::Current();
    // Called on enabling and after each locale change; with no label or no localization the text
    // stays as it is.
    if (label && loc) label->SetText(LanguageLabel(loc->SelectedLocale()));
}

void SettingsPopup::OnGameReset() {
    // The emptied store holds no vibration choice: on again, and the switches show the states the
    // services read back.
    engine::Haptics::SetEnabled(SavedVibration());
    // Shown without the handlers, which would report and save what nobody chose.
    SetTogglesToCurrentStates(false);
}

// ---- the controller ----

engine::Handle<SettingsPopup> SettingsPopupController::settingsPopup;
// 0 means not subscribed, which is what Reset tests before removing.
engine::ListenerId SettingsPopupController::sceneListener_ = 0;

void SettingsPopupController::Initialize() {
    // Clears what an earlier run in the same process left behind, so the scene listener is not
    // added twice.
    Reset();
    // A game without the template is allowed: it gets a warning and no popup, and Open and Close
    // then do nothing.
    if (!engine::Resources::Exists(kTemplatePath)) {
        engine::Log::Warning(std::string("SettingsPopupController: no template \"") + kTemplatePath +
                             "\"; the game has no settings popup.");
        return;
    }
    engine::Template* t = engine::Resources::LoadTemplate(kTemplatePath);
    engine::GameObject* instance = t ? engine::Instantiate(t) : nullptr;
    if (!instance) return;
    // This one instance serves every later scene, which is why OnSceneLoaded has to close it when
    // it is still open.
    engine::World::Current()->SurviveLoads(instance);
    settingsPopup = instance->GetComponent<SettingsPopup>();
    if (!settingsPopup) {
        engine::Log::Error(std::string("SettingsPopupController: the template \"") + kTemplatePath +
                           "\" has no SettingsPopup.");
        return;
    }
    // Subscribed last, so a setup that failed above leaves no listener behind.
    sceneListener_ = engine::SceneManager::sceneLoaded.AddListener(&SettingsPopupController::OnSceneLoaded);
}

void SettingsPopupController::Reset() {
    if (sceneListener_) engine::SceneManager::sceneLoaded.RemoveListener(sceneListener_);
    sceneListener_ = 0;
    // Only the handle is dropped; the popup object itself is not destroyed here.
    settingsPopup.Reset();
}

void SettingsPopupController::Open() {
    if (SettingsPopup* popup = settingsPopup.Get()) popup->Open();
}

void SettingsPopupController::Close() {
    if (SettingsPopup* popup = settingsPopup.Get()) popup->Close();
}

// CloseImmediately also lifts the popup's request for time scale 0, which would otherwise keep the
// new scene standing still. A popup that is not open is left alone.
void SettingsPopupController::OnSceneLoaded(engine::Scene) {
    // "settingsPopup" never outlives the scene it paused.
    if (SettingsPopup* popup = settingsPopup.Get(); popup && popup->IsOpen()) popup->CloseImmediately();
}

void GameVersionText::Awake() {
    // The Text has to sit on this same object, or nothing is written. Version "1.4.0" shows as
    // "V1.4.0".
    if (engine::Text* text = GetGameObject()->GetComponent<engine::Text>())
        text->SetText("V" + engine::Application::Version());
}

namespace {
// Initializing this variable registers the controller, so no scene has to hold the popup or call
// Initialize.
[[maybe_unused]] const bool registered = engine::LaunchHooks::Register(
    engine::LaunchStage::AfterSceneLoad, &SettingsPopupController::Initialize, "SettingsPopupController.Initialize");
}

ENGINE_REGISTER(SettingsPopup) {
    using T = SettingsPopup;
    // CloseImmediately is not registered by name; the controller calls it directly when a scene
    // loads.
    type.Name("SettingsPopup")
        .Base<engine::Component>()
        .Field("pauseGame", &T::pauseGame, "stop game time while open")
        .Field("uieg", &T::uieg, "the popup's panel group")
        .Field("privacyPolicyButton", &T::privacyPolicyButton, "the privacy (consent) button")
        .Field("sfxToggle", &T::sfxToggle, "the sound effects switch")
        .Field("musicToggle", &T::musicToggle, "the music switch")
        .Field("vibrationToggle", &T::vibrationToggle, "the vibration switch")
        .Field("notificationsToggle", &T::notificationsToggle, "the notifications switch")
        .Field("currentLanguageTxt", &T::currentLanguageTxt, "the selected language's name")
        .Field("userIdTxt", &T::userIdTxt, "the installation id")
        .Event("SettingOn", &T::SettingOn)
        .Event("SettingOff", &T::SettingOff)
        .Field("ios14", &T::ios14, "hide the privacy button (a build setting)")
        .Field("togglesAdjusted", &T::togglesAdjusted, "the switches were set again after the first opening")
        .Method("Open", &T::Open)
        .Method("Close", &T::Close)
        .Method("OpenPrivacyPolicy", &T::OpenPrivacyPolicy)
        .Method("OpenURL", &T::OpenURL);
}

ENGINE_REGISTER(SettingsPopupOpener) {
    type.Name("SettingsPopupOpener")
        .Base<engine::Component>()
        .Method("Open", &SettingsPopupOpener::Open)
        .Method("Close", &SettingsPopupOpener::Close);
}

ENGINE_REGISTER(GameVersionText) { type.Name("GameVersionText").Base<engine::Component>(); }
