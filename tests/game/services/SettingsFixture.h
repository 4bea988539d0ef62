/*
 * Prepares the machine and the run's data in the constructor, so that a test needs just Start() to
 * get a live settings popup. Locale variables, culture names, string tables, module assets and the
 * popup template are in place before Boot reads them. Start() then boots, initializes sound and
 * notifications and calls MakePopup(), which replaces the current popup and hooks its on/off
 * events into `reported`. Popup(), List() and Slot() look the objects up afresh on each call, so
 * they stay valid when a popup is replaced. The destructor puts the environment back.
 */
#pragma once
// A booted headless game (start-up services, level progression) with the sound and notification
// modules on, English and French tables with their culture names, and the settings popup built
// from a small template with the shipped one's wiring but none of its art.

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/Haptics.h"
#include "engine/loc/GameLocalization.h"
#include "engine/text/Format.h"
#include "kit/audio/MusicPlayer.h"
#include "kit/audio/SFXPlayer.h"
#include "kit/notifications/NotificationsManager.h"
#include "services/settings/LanguageSelectPopup.h"
#include "services/settings/SettingsPopup.h"
#include "tests/game/services/AdsFixture.h"

namespace settingstest {

// Builds one toggle object for kPopupTemplate. The name is pasted into the JSON unescaped, so it
// must hold no quote or backslash, and it must match the "Window/..." path that the popup's fields
// use.
inline std::string Switch(const std::string& name) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "UI.RectTransform"},
      {"type": "NorvoKit.UI.ToggleWithMotion", "prewarm": false}]})";
}

// Joined at start-up from raw literals and Switch() results, hence a std::string and not a
// constexpr literal. Component fields refer to objects by path, so renaming a child means changing
// its paths as well. LanguageList is a sibling of Window and the outer group's "elements" names
// just Window, which keeps the list's visibility with its own group. Slot is inactive and serves
// as the list's slotTemplate.
inline const std::string kPopupTemplate = R"({"root": {"name": "SettingsPopup", "components": [
  {"type": "UI.RectTransform"}, {"type": "UI.Canvas", "sortingOrder": 45},
  {"type": "UI.UIElementGroup", "startVisible": false, "elements": ["Window"]},
  {"type": "SettingsPopup", "uieg": "", "privacyPolicyButton": "Window/Privacy",
   "sfxToggle": "Window/SFX", "musicToggle": "Window/Music", "vibrationToggle": "Window/Vibration",
   "notificationsToggle": "Window/Notifications", "currentLanguageTxt": "Window/Language", "userIdTxt": "Window/UserId"}],
  "children": [
    {"name": "Window", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"},
      {"type": "UI.UIElement", "startVisible": false, "useUnscaledTime": true}],
     "children": [)" + Switch("SFX") + "," + Switch("Music") + "," + Switch("Vibration") + "," + Switch("Notifications") + R"(,
      {"name": "Language", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
      {"name": "UserId", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
      {"name": "Privacy", "components": [{"type": "UI.RectTransform"}]},
      {"name": "Version", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}, {"type": "GameVersionText"}]}]},
    {"name": "LanguageList", "components": [{"type": "UI.RectTransform"}, {"type": "UI.UIElementGroup", "startVisible": false},
      {"type": "LanguageSelectPopup", "slotTemplate": "LanguageList/Content/Slot", "contentHolder": "LanguageList/Content",
       "myUIEG": "LanguageList"}],
     "children": [
      {"name": "Panel", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"},
        {"type": "UI.UIElement", "startVisible": false, "useUnscaledTime": true}]},
      {"name": "Content", "components": [{"type": "UI.RectTransform"}], "children": [
        {"name": "Slot", "active": false, "components": [{"type": "UI.RectTransform"}, {"type": "NorvoKit.UI.QButton"},
          {"type": "LocaleSlot", "text": "LanguageList/Content/Slot/Label", "button": "LanguageList/Content/Slot",
           "selectionIndicator": "LanguageList/Content/Slot/Indicator"}],
         "children": [
          {"name": "Label", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
          {"name": "Indicator", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}]}]}]}]}]}})";

class SettingsTest : public adstest::AdsTest {
protected:
    // Runs after the AdsTest constructor and before any Boot, so a test body can still change the
    // locale or overwrite an asset before it calls Start().
    SettingsTest() {
        // An English device unless a test says otherwise; the environment is put back afterwards.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(name);
            // The value is copied at once because getenv's pointer may not survive the later
            // setenv and unsetenv calls. nullopt keeps "was not set" apart from "was set to an
            // empty string".
            environment.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        // LC_ALL and LC_MESSAGES outrank LANG in the usual POSIX order, so LANG decides the
        // language only because the loop has removed them.
        setenv("LANG", "en_US.UTF-8", 1);
        SettingsPopupController::Reset();
        // Must follow the setenv call, since it takes the culture from the locale variables;
        // earlier it would pick up the machine's own language.
        engine::ResetDeviceCultureFromLocale();
        rt.WriteData("loc/en.json", R"({"T": {"Hello": "Hello"}})");
        rt.WriteData("loc/fr.json", R"({"T": {"Hello": "Bonjour"}})");
        // The delimiter is R"j( because names such as "French (France)" contain a parenthesis
        // followed by a quote, which would end a plain raw string.
        rt.WriteData("loc/cultures.json", R"j({"en": {"english": "English", "native": "English"},
          "fr": {"english": "French", "native": "français", "decimalMark": ",", "groupSeparator": " "},
          "fr-FR": {"english": "French (France)", "native": "français (France)"},
          "en-US": {"english": "English (United States)", "native": "English (United States)"}})j");
        rt.WriteResource("Norvo Settings/SFX Player.asset.json", R"({"type": "NorvoKit.SFXPlayerSettings"})");
        rt.WriteResource("Norvo Settings/Music Player.asset.json", R"({"type": "NorvoKit.MusicPlayerSettings"})");
        rt.WriteResource("Norvo Settings/Mobile Notifications.asset.json",
                         R"({"type": "NorvoKit.MobileNotifications.MobileNotificationsSettings", "Enabled": true})");
        rt.WriteResource("Screens/SettingsPopup.template.json", kPopupTemplate);
    }
    // Runs before the base destructor. The culture is reset last, after the variables are back, so
    // that the next test in the process starts from the real locale.
    ~SettingsTest() override {
        SettingsPopupController::Reset();
        for (const auto& [name, value] : environment) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        engine::ResetDeviceCultureFromLocale();
    }

    // Boots the game, starts the sound and notification services, then makes the popup as the
    // launch hook does.
    void Start(const std::map<std::string, std::string>& platform = {}) {
        // Boot comes first because the service initializers and the popup need the booted run and
        // the assets written by the constructor.
        Boot({}, platform);
        NorvoKit::SFXPlayer::Initialize();
        NorvoKit::MusicPlayer::Initialize();
        NorvoKit::MobileNotifications::NotificationsManager::Initialize();
        MakePopup();
    }
    // Ends the popup (as the end of a process would).
    void DestroyPopup() {
        if (SettingsPopup* old = Popup()) {
            engine::World::Current()->Destroy(old->GetGameObject());
            // The frame lets the destruction take effect, so that Popup() no longer finds the old
            // object when MakePopup() goes on.
            rt.Frames(1);
        }
    }
    // A fresh popup, as a new launch makes it (the old one goes).
    void MakePopup() {
        DestroyPopup();
        SettingsPopupController::Initialize();
        // A failed ASSERT returns from MakePopup() alone; Start() and the test body carry on, so a
        // test sees the failure but is not stopped by it.
        ASSERT_NE(Popup(), nullptr);
        SettingsPopup* popup = Popup();
        // The listeners belong to this popup and are added again for its successor, while
        // `reported` is never cleared here and so runs on across popups.
        popup->SettingOn.AddListener([this](std::string name) { reported.push_back(name + " on"); });
        popup->SettingOff.AddListener([this](std::string name) { reported.push_back(name + " off"); });
    }
    static SettingsPopup* Popup() { return SettingsPopupController::Get(); }
    // Null without a popup. The `true` includes inactive objects, so the list is found while it is
    // closed.
    static LanguageSelectPopup* List() {
        SettingsPopup* popup = Popup();
        return popup ? popup->GetGameObject()->GetComponentInChildren<LanguageSelectPopup>(true) : nullptr;
    }
    // Returns the first slot in the world with exactly this locale code, or null when there is
    // none.
    static LocaleSlot* Slot(const std::string& code) {
        for (LocaleSlot* slot : engine::World::Current()->FindObjectsOfType<LocaleSlot>())
            if (slot->GetLocale() == code) return slot;
        return nullptr;
    }
    // Dereferences the current localization, so call it after Start().
    static engine::Localization& Loc() { return *engine::GameLocalization::Current(); }
    // Counts the time scale requests held under this id; 0 means that nobody holds one.
    static int Requests(const std::string& id) {
        const auto& all = NorvoKit::TimeMachine::influenceReceiver().controllerInfluences;
        return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const auto& p) { return p.first == id; }));
    }

    std::vector<std::string> reported;
    // Name and former value of each locale variable, in the order they were removed.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
};

}  // namespace settingstest
