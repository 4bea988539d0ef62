/*
 * Binds a widget to a saved number and keeps what it displays in step with it. The base class owns
 * the binding: it subscribes to the number's OnChange, turns visible changes into
 * ChangeDisplayedValue, and starts or replaces the counting routine. ScriptableFloatUIText
 * supplies the drawing, writing the amount to a text at once or counting to it over time.
 * displayedValue is what the widget shows at the moment and may lag behind the number itself,
 * which is what lets a count start from the old amount.
 */
#include "meta/presentation/ScriptableFloatUIBase.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/text/Format.h"
#include "engine/time/Time.h"
#include "kit/core/QHelper.h"
#include "kit/pools/GlobalPools.h"
#include "kit/ui/widgets/InfoBubble.h"
#include "meta/items/Currency.h"

// Covers a widget destroyed without OnDestroy. After OnDestroy this does nothing more, because
// StopListening clears the handle it works from.
ScriptableFloatUIBase::~ScriptableFloatUIBase() { StopListening(); }

void ScriptableFloatUIBase::Awake() { Initialize(); }

void ScriptableFloatUIBase::OnDestroy() { StopListening(); }

// listened_ remembers the number the subscription was made on, so the listener is removed from
// that one even if scriptableFloat already points to another.
void ScriptableFloatUIBase::StopListening() {
    if (NorvoKit::ScriptableFloat* old = listened_.Get()) old->OnChange.RemoveListener(listener_);
    listened_ = {};
    listener_ = 0;
}

// Can run again without doubling the subscription, since the old one is dropped first. With no
// number bound it returns early and `initialized` is not set.
void ScriptableFloatUIBase::Initialize() {
    NorvoKit::ScriptableFloat* sf = scriptableFloat.Get();
    if (!sf) return;
    rectTransform = engine::Handle<engine::RectTransform>(dynamic_cast<engine::RectTransform*>(GetTransform()));
    StopListening();
    listened_ = scriptableFloat;
    listener_ = sf->OnChange.AddListener(this, &ScriptableFloatUIBase::OnValueChanged);
    initialized = true;
}

// Unsubscribes before rebinding. The display isn't redrawn here: it keeps the old amount until a
// visible change, a refresh or an animation.
void ScriptableFloatUIBase::SetScriptableFloat(NorvoKit::ScriptableFloat* newFloat) {
    initialized = false;
    StopListening();
    scriptableFloat = engine::Handle<NorvoKit::ScriptableFloat>(newFloat);
    Initialize();
}

void ScriptableFloatUIBase::RefreshDisplayedValue() {
    if (NorvoKit::ScriptableFloat* sf = scriptableFloat.Get()) ChangeDisplayedValue(sf->GetValue());
}

// A hidden change, such as the one a reward claim makes, leaves the old amount on display until an
// animation or a refresh brings it up to date.
void ScriptableFloatUIBase::OnValueChanged(bool hidden) {
    if (hidden) return;
    RefreshDisplayedValue();
}

// This and the routine below are empty hooks; ScriptableFloatUIText has the versions that draw.
void ScriptableFloatUIBase::ChangeDisplayedValue(float) {}

engine::Routine ScriptableFloatUIBase::AnimatingToValue(float, float) { co_return; }

void ScriptableFloatUIBase::AnimateToCurrentValue(float duration) {
    NorvoKit::ScriptableFloat* sf = scriptableFloat.Get();
    if (sf) AnimateToValue(sf->GetValue(), duration);
}

// Stops the running count first, or two routines would write displayedValue in turn. The text
// version then starts from wherever the stopped count had got to.
void ScriptableFloatUIBase::AnimateToValue(float value, float duration) {
    if (animatingToCurValueEnum.IsValid()) StopRoutine(animatingToCurValueEnum);
    animatingToCurValueEnum = StartRoutine(AnimatingToValue(value, duration));
}

void ScriptableFloatUIBase::ShowInfo() {
    // A tap while the flag is set only clears it and opens no new bubble.
    if (isClicked) {
        isClicked = false;
        return;
    }
    auto* currency = dynamic_cast<Currency*>(scriptableFloat.Get());
    ItemData* item = currency ? currency->GetItemData() : nullptr;
    if (!item) {
        engine::Log::Warning("ScriptableFloatUIBase: the bound number is no currency with item data; no info to show.",
                             GetGameObject());
        return;
    }
    GlobalPools* pools = GlobalPools::Instance.Get();
    InfoBubble* bubble = pools ? pools->RequestInfoBubbleUnit(InfoBubble::kPoolId).Get() : nullptr;
    if (!bubble) return;
    // The bubble's callback gets a handle instead of `this`, because the widget may be gone by the
    // time it runs.
    engine::Handle<ScriptableFloatUIBase> self(this);
    bubble->ShowInfo(rectTransform.Get(), item->GetItemName(), item->GetItemDescription(), [self] {
        if (ScriptableFloatUIBase* s = self.Get()) s->isClicked = false;
    });
    // Set only once a bubble was obtained, so a tap that found none doesn't swallow the next one.
    isClicked = true;
}

// The fraction is cut, not rounded, before either format: 1500.9 reads 1500, or 1.5K when compact.
std::string ScriptableFloatUIText::ValueText(float value) const {
    const int n = engine::Mathf::Truncate(value);
    return displayAsCompact ? NorvoKit::QHelper::CompactNumberString(static_cast<float>(n)) : std::to_string(n);
}

void ScriptableFloatUIText::Start() {
    // Taken before the first refresh as the colour ResetTextColor goes back to.
    if (engine::Text* t = amountTXT.Get()) textOriginalColor = t->color;
    RefreshDisplayedValue();
    OnValueChanged(false);
}

void ScriptableFloatUIText::ChangeDisplayedValue(float newValue) {
    if (engine::Text* t = amountTXT.Get()) t->SetText(ValueText(newValue));
    displayedValue = newValue;
}

engine::Routine ScriptableFloatUIText::AnimatingToValue(float value, float duration) {
    const float t0 = engine::Time::TimeSinceStart();
    const float t1 = t0 + duration;
    const float from = displayedValue;
    while (engine::Time::TimeSinceStart() < t1) {
        const float share = std::clamp((engine::Time::TimeSinceStart() - t0) / duration, 0.0f, 1.0f);
        displayedValue = from + (value - from) * share;
        if (engine::Text* t = amountTXT.Get()) t->SetText(ValueText(displayedValue));
        co_await engine::NextFrame{};
    }
    // The last frame of the loop usually falls short of the end, so the exact value is written
    // here.
    displayedValue = value;
    if (engine::Text* t = amountTXT.Get()) t->SetText(ValueText(displayedValue));
    animatingToCurValueEnum = {};
}

void ScriptableFloatUIText::SetTextColor(const engine::Color& color) {
    if (engine::Text* t = amountTXT.Get()) t->color = color;
}

// A string that doesn't parse leaves the colour as it was.
void ScriptableFloatUIText::SetTextColor(const std::string& hex) {
    engine::Color c;
    if (engine::Color::TryParseHtml(hex, c)) SetTextColor(c);
}

void ScriptableFloatUIText::ResetTextColor(bool excludeAlpha) {
    engine::Text* t = amountTXT.Get();
    if (!t) return;
    engine::Color c = textOriginalColor;
    // Keeps the text's current alpha, so a fade in progress isn't undone by the colour reset.
    if (excludeAlpha) c.a = t->color.a;
    t->color = c;
}

ENGINE_REGISTER(ScriptableFloatUIBase) {
    using T = ScriptableFloatUIBase;
    type.Name("ScriptableFloatUIBase")
        .Base<engine::Component>()
        .Field("isStatic", &T::isStatic, "always on screen; off: shown on demand while currency flies to it")
        .Field("scriptableFloat", &T::scriptableFloat, "the saved number shown")
        .Field("isMainVisual", &T::isMainVisual, "not read")
        .Field("iconRT", &T::iconRT, "the icon flying currency lands on")
        .Field("iconIsTrue", &T::iconIsTrue, "returned by IsIconTrue")
        .Field("displayedValue", &T::displayedValue, "the value on display")
        .Method("RefreshDisplayedValue", &T::RefreshDisplayedValue)
        .Method("ShowInfo", &T::ShowInfo);
}

ENGINE_REGISTER(ScriptableFloatUIText) {
    using T = ScriptableFloatUIText;
    type.Name("ScriptableFloatUIText")
        .Base<ScriptableFloatUIBase>()
        .Field("displayAsCompact", &T::displayAsCompact, "1.5K rather than 1500")
        .Field("amountTXT", &T::amountTXT, "the amount text")
        .Field("IconImage", &T::IconImage, "the icon image (not read)");
}
