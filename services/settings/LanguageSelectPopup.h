#pragma once
// The language list of the settings popup: one entry per locale the game ships, in the
// localization's order, each named by its culture's native name; choosing one switches every text
// of the game (and the marks numbers are written with) at once and remembers the choice under
// "langSetting". The list lives inside the settings popup, so it exists from launch: its first
// enabling builds the entries and restores the saved choice, or, on a first launch, the device's
// language when the game ships it (else English).
//
// The saved value is the locale's text form: the English name of its culture and its code in
// parentheses ("French (France)(fr-FR)"; "Custom" for a code the game knows no culture of,
// "undefined" for an empty code). The same text goes with the language-selection analytics event.

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/ui/widgets/QButton.h"

// One entry of the list.
class LocaleSlot : public engine::Component {
public:
    engine::Handle<engine::Text> text;
    engine::Handle<NorvoKit::UI::QButton> button;
    engine::Handle<engine::Graphic> selectionIndicator;
    float selectedAlphaValue = 0.2f;
    float unselectedAlphaValue = 0;
    // The locale code of this entry.
    std::string locale;

    void OnDestroy() override;

    // Keeps the locale, writes its label, shows whether it is selected, follows locale changes and
    // makes its button select the locale.
    void Initialize(const std::string& localeCode);
    // The indicator's alpha: selectedAlphaValue when on, else unselectedAlphaValue.
    void SetSelected(bool state);
    const std::string& GetLocale() const { return locale; }

private:
    void Select();
    int localeListener_ = 0;
    engine::ListenerId clickListener_ = 0;
};

class LanguageSelectPopup : public engine::Component {
public:
    static constexpr const char* kSelectedLocaleKey = "langSetting";

    // The entry copied for each locale (kept inactive in the template).
    engine::Handle<LocaleSlot> slotTemplate;
    engine::Handle<engine::Transform> contentHolder;
    engine::Handle<engine::UIElementGroup> myUIEG;
    bool isInitialized = false;
    std::string prefs_selectedLocale = kSelectedLocaleKey;
    std::string selectedLocaleName;

    // The first enabling builds the entries and restores the choice; later ones do nothing.
    void OnEnable() override;
    void OnDestroy() override;

    // Shows and hides the list (its buttons).
    void Open();
    void Close();

    // The text form of a locale code (see above).
    static std::string LocaleTextForm(const std::string& localeCode);
    // The locale to start with when nothing was chosen: the device's language when shipped (its
    // exact code, else its language part), else English.
    static std::string StartingLocale();

private:
    void OnLocaleChanged(const std::string& localeCode);
    int localeListener_ = 0;
};
