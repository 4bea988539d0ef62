#pragma once
// ScriptableFloatUIBase: a widget bound to one saved number (a currency bar, a counter). It
// follows the number's changes, keeps the value it shows (which lags behind the saved value
// while a reward flight counts the bar up) and opens the currency's info bubble when tapped. A
// change made hidden is not shown: whoever made it animates the widget itself.
//
// ScriptableFloatUIText: the text form every currency bar uses: the value cut to a whole number,
// compact (1.5K) by default, with a value animation on game time and text-colour helpers the
// flights use to flash the bar.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "kit/core/ScriptableFloat.h"

class ScriptableFloatUIBase : public engine::Component {
public:
    bool isStatic = true;  // always on screen; false: shown on demand while currency flies to it
    engine::Handle<NorvoKit::ScriptableFloat> scriptableFloat;
    bool isMainVisual = false;
    engine::Handle<engine::RectTransform> iconRT;  // where flying currency lands
    bool iconIsTrue = true;
    float displayedValue = 0;
    bool initialized = false;
    bool isClicked = false;
    engine::Handle<engine::RectTransform> rectTransform;

    ~ScriptableFloatUIBase() override;
    void Awake() override;
    void OnDestroy() override;

    bool IsStatic() const { return isStatic; }
    engine::RectTransform* GetIconRT() const { return iconRT.Get(); }
    bool IsIconTrue() const { return iconIsTrue; }
    NorvoKit::ScriptableFloat* GetScriptableFloat() const { return scriptableFloat.Get(); }
    virtual float GetDisplayedValue() const { return displayedValue; }

    // Binds another number; the old one is no longer listened to.
    void SetScriptableFloat(NorvoKit::ScriptableFloat* newFloat);
    // Shows the saved value at once.
    void RefreshDisplayedValue();
    // Stops a running value animation and animates to the saved or the given value.
    virtual void AnimateToCurrentValue(float duration);
    virtual void AnimateToValue(float value, float duration);
    // The tap: opens the bound currency's info bubble, or forgets the one it opened.
    void ShowInfo();

    // The number's change: shown unless hidden.
    virtual void OnValueChanged(bool hidden);
    // Shows a value without animation; the base shows nothing.
    virtual void ChangeDisplayedValue(float newValue);

protected:
    virtual engine::Routine AnimatingToValue(float value, float duration);
    void Initialize();
    void StopListening();
    engine::RoutineHandle animatingToCurValueEnum;

private:
    engine::Handle<NorvoKit::ScriptableFloat> listened_;
    engine::ListenerId listener_ = 0;
};

class ScriptableFloatUIText : public ScriptableFloatUIBase {
public:
    bool displayAsCompact = true;
    engine::Handle<engine::Text> amountTXT;
    engine::Handle<engine::UiImage> IconImage;
    engine::Color textOriginalColor = engine::Color::White();

    void Start() override;
    void ChangeDisplayedValue(float newValue) override;
    void SetTextColor(const engine::Color& color);
    // Applies an HTML colour (#RRGGBB, #RRGGBBAA, a colour name); anything else is ignored.
    void SetTextColor(const std::string& hex);
    // Restores the text's first colour, keeping its current alpha when excludeAlpha.
    void ResetTextColor(bool excludeAlpha);
    engine::Text* GetAmountTXT() const { return amountTXT.Get(); }
    // The text a value shows: cut toward zero, compact or whole.
    std::string ValueText(float value) const;

protected:
    engine::Routine AnimatingToValue(float value, float duration) override;
};
