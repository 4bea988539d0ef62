/*
 * Builds the list of languages and carries a choice into the number marks, the saved preference
 * and analytics. A slot does not apply a language by itself: its button asks the localization to
 * select a locale, and the change event that follows updates the slots' marks and reaches the
 * list's OnLocaleChanged. The first OnEnable works in a fixed order: the entries, then the list's
 * own listener, then the restored or starting locale. Both components give their listeners handles
 * instead of raw pointers and detach them in OnDestroy.
 */
#include "services/settings/LanguageSelectPopup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Launch.h"
#include "engine/data/Registry.h"
#include "engine/data/Resources.h"
#include "engine/loc/GameLocalization.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/text/Format.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/settings/SettingsPopup.h"

namespace {
// The number marks a chosen language set belong to the run that chose it: when the runtime ends the
// device's own marks come back (tests and benchmarks start runtime after runtime in one process).
bool languageSetCulture = false;
// The variable exists only so that its initializer registers the hook during static
// initialization; nothing reads it.
[[maybe_unused]] const bool registeredEnd = engine::LaunchHooks::Register(
    engine::LaunchStage::RuntimeEnded,
    [] {
        // A run in which no language set the marks has nothing to undo, so the device's marks are
        // left alone.
        if (!languageSetCulture) return;
        languageSetCulture = false;
        engine::ResetDeviceCultureFromLocale();
    },
    "LanguageSelectPopup.RestoreDeviceCulture");
}  // namespace

// ---- one entry ----

void LocaleSlot::Initialize(const std::string& localeCode) {
    locale = localeCode;
    if (engine::Text* label = text.Get()) label->SetText(SettingsPopup::LanguageLabel(locale));
    engine::Localization* loc = engine::GameLocalization::Current();
    SetSelected(loc && loc->SelectedLocale() == locale);
    // A second Initialize adds no second listener. The existing one reads the slot's locale when
    // it is called, so it follows a changed code by itself.
    if (loc && !localeListener_) {
        engine::Handle<LocaleSlot> self(this);
        localeListener_ = loc->AddChangeListener([self](const std::string& selected) {
            if (LocaleSlot* slot = self.Get()) slot->SetSelected(selected == slot->locale);
        });
    }
    if (NorvoKit::UI::QButton* b = button.Get(); b && !clickListener_)
        clickListener_ = b->onClick().AddListener(this, &LocaleSlot::Select);
}

void LocaleSlot::OnDestroy() {
    if (engine::Localization* loc = engine::GameLocalization::Find()) loc->RemoveChangeListener(localeListener_);
    localeListener_ = 0;
    if (NorvoKit::UI::QButton* b = button.Get()) b->onClick().RemoveListener(clickListener_);
    clickListener_ = 0;
}

void LocaleSlot::SetSelected(bool state) {
    if (engine::Graphic* indicator = selectionIndicator.Get())
        indicator->color.a = state ? selectedAlphaValue : unselectedAlphaValue;
}

void LocaleSlot::Select() {
    // The slot does not mark itself here. The change listeners do that, which also clears the mark
    // of the entry selected before.
    if (engine::Localization* loc = engine::GameLocalization::Current()) loc->SelectLocale(locale);
}

// ---- the list ----

std::string LanguageSelectPopup::LocaleTextForm(const std::string& localeCode) {
    // OnEnable recognises a saved choice by comparing it with this text, so changing the form
    // would leave choices saved earlier unmatched.
    if (localeCode.empty()) return "undefined";
    const engine::Localization* loc = engine::GameLocalization::Current();
    const engine::CultureInfo* culture = loc ? loc->FindCulture(localeCode) : nullptr;
    return (culture ? culture->englishName : std::string("Custom")) + "(" + localeCode + ")";
}

std::string LanguageSelectPopup::StartingLocale() {
    const engine::Localization* loc = engine::GameLocalization::Current();
    const std::string device = engine::Localization::DeviceLocale();
    if (!loc || device.empty()) return engine::Localization::kFallbackLocale;
    if (loc->HasLocale(device)) return device;
    // With "fr-CA" the exact code is tried first, then "fr". A code without a hyphen is kept
    // whole, so the second test repeats the first and the fallback follows.
    const std::string language = device.substr(0, device.find('-'));
    if (loc->HasLocale(language)) return language;
    return engine::Localization::kFallbackLocale;
}

void LanguageSelectPopup::OnEnable() {
    if (isInitialized) return;
    // Raised before anything can return early, so the setup below is entered at most once per
    // list.
    isInitialized = true;
    engine::Localization* loc = engine::GameLocalization::Current();
    if (!loc) return;

    LocaleSlot* original = slotTemplate.Get();
    engine::Transform* holder = contentHolder.Get();
    if (original && holder) {
        // The entries are built before a locale is selected below, so their listeners are in place
        // to mark the right one.
        for (const std::string& code : loc->AvailableLocales()) {
            engine::GameObject* copy = engine::Instantiate(original->GetGameObject(), holder);
            if (!copy) continue;
            copy->SetName(code);
            copy->SetActive(true);
            if (LocaleSlot* slot = copy->GetComponent<LocaleSlot>()) slot->Initialize(code);
        }
    }

    engine::Handle<LanguageSelectPopup> self(this);
    // Attached before the restore, so a change made there also passes through OnLocaleChanged and
    // gets its number marks.
    localeListener_ = loc->AddChangeListener([self](const std::string& code) {
        if (LanguageSelectPopup* list = self.Get()) list->OnLocaleChanged(code);
    });

    selectedLocaleName = engine::PlayerPrefs::GetString(prefs_selectedLocale);
    // An empty preference means that no choice was saved yet, so the device decides.
    if (selectedLocaleName.empty()) {
        loc->SelectLocale(StartingLocale());
        return;
    }
    // A saved text that names no shipped locale leaves the selection as it is.
    for (const std::string& code : loc->AvailableLocales()) {
        // The saved text is not taken apart; each shipped code is turned into its text form until
        // one matches.
        if (LocaleTextForm(code) == selectedLocaleName) {
            loc->SelectLocale(code);
            break;
        }
    }
}

void LanguageSelectPopup::OnDestroy() {
    if (engine::Localization* loc = engine::GameLocalization::Find()) loc->RemoveChangeListener(localeListener_);
    localeListener_ = 0;
}

void LanguageSelectPopup::Open() {
    if (engine::UIElementGroup* group = myUIEG.Get()) group->Show(false);
}

void LanguageSelectPopup::Close() {
    if (engine::UIElementGroup* group = myUIEG.Get()) group->Hide(false);
}

void LanguageSelectPopup::OnLocaleChanged(const std::string& localeCode) {
    const std::string textForm = LocaleTextForm(localeCode);
    selectedLocaleName = textForm;
    engine::PlayerPrefs::SetString(prefs_selectedLocale, textForm);
    // This also runs for changes that did not come from the list, the restore in OnEnable among
    // them.
    Close();
    // Numbers follow the language: "1 234,5" in French.
    if (const engine::Localization* loc = engine::GameLocalization::Current())
        if (const engine::CultureInfo* culture = loc->FindCulture(localeCode)) {
            // A code without a known culture does not get this far, and the marks in use stay as
            // they were.
            engine::SetDeviceCulture(culture->numberMarks);
            // Tells the hook at the end of the run that there are marks to put back.
            languageSetCulture = true;
        }
    if (AnalyticsManager* analytics = AnalyticsManager::Instance.Get()) analytics->OnLanguageSwitch(textForm);
}

ENGINE_REGISTER(LocaleSlot) {
    using T = LocaleSlot;
    type.Name("LocaleSlot")
        .Base<engine::Component>()
        .Field("text", &T::text, "the language's name")
        .Field("button", &T::button, "selects the language")
        .Field("selectionIndicator", &T::selectionIndicator, "the graphic marking the selected language")
        .Field("selectedAlphaValue", &T::selectedAlphaValue, "the indicator's alpha when selected")
        .Field("unselectedAlphaValue", &T::unselectedAlphaValue, "the indicator's alpha otherwise")
        .Field("locale", &T::locale, "the locale code of this entry");
}

ENGINE_REGISTER(LanguageSelectPopup) {
    using T = LanguageSelectPopup;
    type.Name("LanguageSelectPopup")
        .Base<engine::Component>()
        .Field("slotTemplate", &T::slotTemplate, "the entry copied for each locale (kept inactive)")
        .Field("contentHolder", &T::contentHolder, "the entries' parent")
        .Field("myUIEG", &T::myUIEG, "the list's panel group")
        .Field("isInitialized", &T::isInitialized, "the entries were built")
        .Field("prefs_selectedLocale", &T::prefs_selectedLocale, "the preference key of the choice")
        .Field("selectedLocaleName", &T::selectedLocaleName, "the saved choice's text form")
        .Method("Open", &T::Open)
        .Method("Close", &T::Close);
}
