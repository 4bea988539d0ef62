/*
 * Plays show and hide transitions by moving one number, progress_, between 0 and 1 and turning it
 * into alpha, scale and position in Apply. Show and Hide set the state and the delay, Update
 * advances progress with the frame time, and Finish settles the state and raises the closing
 * event. Capture must run before the first write, as it stores the look that Apply measures from;
 * Awake, Show, Hide and SetVisibleSilently call it first. A UIElementGroup forwards to its
 * elements and polls their states until the live ones have all arrived.
 */
#include "engine/ui/panels/UIElement.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/time/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

float EvaluateEase(UIEase ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case UIEase::Linear: return t;
        case UIEase::InQuad: return t * t;
        case UIEase::OutQuad: return 1 - (1 - t) * (1 - t);
        // Both halves give 0.5 at t = 0.5, so the curve has no jump there.
        case UIEase::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case UIEase::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            float u = t - 1;
            // Starts at 0 and ends at 1 but overshoots on the way: t = 0.5 gives 1 - 0.338 +
            // 0.425, about 1.09. Callers must accept results above 1.
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

// ---- UIElement -------------------------------------------------------------------------------

// Takes the element's own look (the shown end of every animation) once.
void UIElement::Capture() {
    if (captured_) return;
    // Set before the work below, because SetVisibleSilently calls Capture again and would
    // otherwise recurse without end.
    captured_ = true;
    if (!GetComponent<CanvasGroup>()) GetGameObject()->AddComponent<CanvasGroup>();
    baseScale_ = GetTransform()->LocalScale();
    if (auto* rt = dynamic_cast<RectTransform*>(GetTransform())) basePosition_ = rt->anchoredPosition;
    // The starting look is applied here and not in Awake, so a Show that comes before Awake starts
    // from it, and Awake then returns early without undoing that Show.
    SetVisibleSilently(startVisible);
}

void UIElement::Awake() { Capture(); }

void UIElement::SetVisibleSilently(bool visible) {
    Capture();
    state_ = visible ? State::Shown : State::Hidden;
    progress_ = visible ? 1.0f : 0.0f;
    delayLeft_ = 0;
    Apply(progress_, 1);
}

// A negative pending delay means "not set", which lets 0 be a real delay. Both are reset
// afterwards, so a second call leaves the animations as they are.
void UIElement::Initialize() {
    if (pendingShowDelay_ >= 0) showAnimation.delay = pendingShowDelay_;
    if (pendingHideDelay_ >= 0) hideAnimation.delay = pendingHideDelay_;
    pendingShowDelay_ = pendingHideDelay_ = -1;
}

// The immediate form raises both events even on an element already shown; the animated form does
// nothing when it is shown or on its way. progress_ is not reset, so a show that interrupts a hide
// at 0.4 covers just the remaining 0.6: 0.15 s of a 0.25 s animation.
void UIElement::Show(bool immediate) {
    Capture();
    if (immediate) {
        state_ = State::Shown;
        progress_ = 1;
        Apply(1, 1);
        OnShowStarted.Invoke();
        OnShown.Invoke();
        if (attention.enabled && attention.playOnShow) PlayAttention();
        return;
    }
    if (state_ == State::Shown || state_ == State::Showing) return;
    state_ = State::Showing;
    delayLeft_ = showAnimation.delay;
    OnShowStarted.Invoke();
    // With no duration and no delay the show completes inside this call, without waiting for an
    // Update.
    if (showAnimation.duration <= 0 && delayLeft_ <= 0) {
        progress_ = 1;
        Finish();
    }
}

void UIElement::Hide(bool immediate) {
    Capture();
    if (immediate) {
        state_ = State::Hidden;
        progress_ = 0;
        // Ends a running pulse, which Update would otherwise go on counting while the element is
        // hidden.
        attentionTime_ = -1;
        Apply(0, 1);
        OnHideStarted.Invoke();
        OnHidden.Invoke();
        return;
    }
    if (state_ == State::Hidden || state_ == State::Hiding) return;
    state_ = State::Hiding;
    delayLeft_ = hideAnimation.delay;
    OnHideStarted.Invoke();
    if (hideAnimation.duration <= 0 && delayLeft_ <= 0) {
        progress_ = 0;
        Finish();
    }
}

// The duration must be above 0 because Update divides by it. A call during a pulse starts it over.
void UIElement::PlayAttention() {
    if (attention.enabled && attention.duration > 0) attentionTime_ = 0;
}

// The state changes before Apply, which reads it to decide whether the element takes clicks, and
// the event comes last so that listeners see the finished look. In a resting state the call does
// nothing.
void UIElement::Finish() {
    if (state_ == State::Showing) {
        state_ = State::Shown;
        Apply(1, 1);
        OnShown.Invoke();
        if (attention.enabled && attention.playOnShow) PlayAttention();
    } else if (state_ == State::Hiding) {
        state_ = State::Hidden;
        Apply(0, 1);
        OnHidden.Invoke();
    }
}

void UIElement::Update() {
    float dt = useUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
    float attentionScale = 1;
    if (attentionTime_ >= 0) {
        attentionTime_ += dt;
        // Half a sine wave: with scale 1.1 and duration 0.4 the factor is 1 at the start, 1.1
        // after 0.2 s and back to 1 at the end.
        float t = attentionTime_ / attention.duration;
        if (t >= 1) attentionTime_ = -1;
        else attentionScale = 1 + (attention.scale - 1) * std::sin(t * 3.14159265f);
    }
    if (state_ == State::Showing || state_ == State::Hiding) {
        if (delayLeft_ > 0) {
            // With 0.010 s of delay left and a 0.016 s frame, delayLeft_ becomes -0.006 and the
            // animation gets 0.006 s, so the total time does not depend on the frame rate. While
            // the delay still runs, Update returns before Apply and the look stays as it was.
            delayLeft_ -= dt;
            if (delayLeft_ > 0) return;
            dt = -delayLeft_;  // the part of the frame after the delay
        }
        const UIAnimation& a = state_ == State::Showing ? showAnimation : hideAnimation;
        // A zero duration takes the whole range in one step; this is reached when such an
        // animation has a delay.
        float step = a.duration > 0 ? dt / a.duration : 1.0f;
        progress_ = std::clamp(progress_ + (state_ == State::Showing ? step : -step), 0.0f, 1.0f);
        if ((state_ == State::Showing && progress_ >= 1) || (state_ == State::Hiding && progress_ <= 0)) {
            Finish();
            // Finish has already applied the end look, and a listener may have begun another
            // transition, so nothing more is written this frame.
            return;
        }
    }
    // A shown element keeps its place and scale (an attention pulse plays on it), but its canvas
    // group is left alone between transitions: the screen that owns it may dim it or take its
    // clicks away for a while (a picked card's flight) and that must hold until the next show or
    // hide.
    if (state_ != State::Hidden) Apply(progress_, attentionScale, state_ != State::Shown);
}

// The hide animation is used only while hiding. Once the state is Hidden the show animation sets
// the look, so a hidden element waits at the scale and offset its next show starts from.
void UIElement::Apply(float p, float attentionScale, bool writeGroup) {
    const UIAnimation& a = (state_ == State::Hiding) ? hideAnimation : showAnimation;
    float e = EvaluateEase(a.ease, p);
    if (auto* group = writeGroup ? GetComponent<CanvasGroup>() : nullptr) {
        // Without a fade the group is fully opaque for any progress above 0 and vanishes at
        // exactly 0.
        group->alpha = a.fade ? e : (p > 0 ? 1.0f : 0.0f);
        bool shown = state_ == State::Shown;
        group->interactable = shown;
        group->blocksRaycasts = shown;
    }
    // With fromScale 0.8 and e = 0.5 this is 0.9, so an element authored at scale 2 is drawn at
    // 1.8.
    float s = a.scale ? a.fromScale + (1 - a.fromScale) * e : 1.0f;
    // Written only when it changes: a shown element at rest keeps its scale frame after frame,
    // and every write marks its whole subtree for a fresh read.
    const Vector3 scale = baseScale_ * (s * attentionScale);
    const Vector3 current = GetTransform()->LocalScale();
    if (std::memcmp(&scale, &current, sizeof scale) != 0) GetTransform()->SetLocalScale(scale);
    if (auto* rt = dynamic_cast<RectTransform*>(GetTransform())) {
        // With the offset (0, -200) and e = 0.75 the element sits 50 units below its place.
        // Without a slide the captured position is written back, so a position set by other code
        // lasts only until the next Apply.
        rt->anchoredPosition = a.slide ? basePosition_ + a.slideOffset * (1 - e) : basePosition_;
    }
}

// ---- UIElementGroup --------------------------------------------------------------------------

void UIElementGroup::Collect() {
    // An authored list is used as it is. A list found once is kept, so children added later do not
    // join it.
    if (!elements.empty()) return;
    std::vector<UIElement*> found;
    GetGameObject()->GetComponentsInChildren<UIElement>(found, true);
    for (UIElement* e : found) elements.emplace_back(e);
}

void UIElementGroup::Awake() {
    Collect();
    // The group's startVisible overrides the one each element has of its own.
    visible_ = startVisible;
    for (auto& h : elements)
        if (UIElement* e = h.Get()) e->SetVisibleSilently(startVisible);
}

// The elements run side by side, so the longest counts and not the sum: 0.25 s animations with
// delays of 0 and 0.1 give 0.35. An empty group gives 0.
float UIElementGroup::TotalShowTime() const {
    float t = 0;
    for (auto& h : elements)
        if (UIElement* e = h.Get()) t = std::max(t, e->TotalShowTime());
    return t;
}

float UIElementGroup::TotalHideTime() const {
    float t = 0;
    for (auto& h : elements)
        if (UIElement* e = h.Get()) t = std::max(t, e->TotalHideTime());
    return t;
}

void UIElementGroup::Show(bool immediate) {
    Collect();
    visible_ = true;
    OnShowStarted.Invoke();
    for (auto& h : elements)
        if (UIElement* e = h.Get()) e->Show(immediate);
    // Replaces a hide still being waited for, whose OnHidden is then not raised.
    pending_ = Pending::Show;
    Update();  // raises OnShown at once when nothing animates
}

void UIElementGroup::Hide(bool immediate) {
    Collect();
    visible_ = false;
    OnHideStarted.Invoke();
    for (auto& h : elements)
        if (UIElement* e = h.Get()) e->Hide(immediate);
    pending_ = Pending::Hide;
    Update();
}

void UIElementGroup::Update() {
    if (pending_ == Pending::None) return;
    UIElement::State want = pending_ == Pending::Show ? UIElement::State::Shown : UIElement::State::Hidden;
    // Handles whose element is gone are skipped, so they cannot hold the group up, and a group
    // with no elements completes at once.
    for (auto& h : elements)
        if (UIElement* e = h.Get(); e && e->GetState() != want) return;
    bool shown = pending_ == Pending::Show;
    // Cleared before the event, so a listener may call Show or Hide on the group without its new
    // wait being wiped.
    pending_ = Pending::None;
    if (shown) OnShown.Invoke();
    else OnHidden.Invoke();
}

}  // namespace engine

// The numbers repeat the values of UIEase. A new ease also needs a case in EvaluateEase, or it
// plays as linear.
ENGINE_REGISTER(engine::UIAnimation) {
    engine::Registry::DefineEnum<engine::UIEase>(
        "UI.Ease", {{"Linear", 0}, {"InQuad", 1}, {"OutQuad", 2}, {"InOutQuad", 3}, {"OutBack", 4}});
    type.Name("UI.Animation")
        .Field("fade", &engine::UIAnimation::fade)
        .Field("scale", &engine::UIAnimation::scale)
        .Field("slide", &engine::UIAnimation::slide)
        .Field("fromScale", &engine::UIAnimation::fromScale)
        .Field("slideOffset", &engine::UIAnimation::slideOffset, "canvas units")
        .Field("duration", &engine::UIAnimation::duration, "seconds")
        .Field("delay", &engine::UIAnimation::delay, "seconds")
        .Field("ease", &engine::UIAnimation::ease);
}

ENGINE_REGISTER(engine::UIAttention) {
    type.Name("UI.Attention")
        .Field("enabled", &engine::UIAttention::enabled)
        .Field("scale", &engine::UIAttention::scale)
        .Field("duration", &engine::UIAttention::duration, "seconds")
        .Field("playOnShow", &engine::UIAttention::playOnShow);
}

// Show and Hide are bound to the wrappers without parameters, so by these names data gets the
// animated forms.
ENGINE_REGISTER(engine::UIElement) {
    type.Name("UI.UIElement")
        .Base<engine::Component>()
        .Field("startVisible", &engine::UIElement::startVisible)
        .Field("useUnscaledTime", &engine::UIElement::useUnscaledTime)
        .Field("showAnimation", &engine::UIElement::showAnimation)
        .Field("hideAnimation", &engine::UIElement::hideAnimation)
        .Field("attention", &engine::UIElement::attention)
        .Event("OnShowStarted", &engine::UIElement::OnShowStarted)
        .Event("OnShown", &engine::UIElement::OnShown)
        .Event("OnHideStarted", &engine::UIElement::OnHideStarted)
        .Event("OnHidden", &engine::UIElement::OnHidden)
        .Method("Show", &engine::UIElement::ShowAnimated)
        .Method("Hide", &engine::UIElement::HideAnimated)
        .Method("ShowImmediately", &engine::UIElement::ShowImmediately)
        .Method("HideImmediately", &engine::UIElement::HideImmediately)
        .Method("PlayAttention", &engine::UIElement::PlayAttention);
}

ENGINE_REGISTER(engine::UIElementGroup) {
    type.Name("UI.UIElementGroup")
        .Base<engine::Component>()
        .Field("elements", &engine::UIElementGroup::elements)
        .Field("startVisible", &engine::UIElementGroup::startVisible)
        .Event("OnShowStarted", &engine::UIElementGroup::OnShowStarted)
        .Event("OnShown", &engine::UIElementGroup::OnShown)
        .Event("OnHideStarted", &engine::UIElementGroup::OnHideStarted)
        .Event("OnHidden", &engine::UIElementGroup::OnHidden)
        .Method("Show", &engine::UIElementGroup::ShowAnimated)
        .Method("Hide", &engine::UIElementGroup::HideAnimated)
        .Method("ShowImmediately", &engine::UIElementGroup::ShowImmediately)
        .Method("HideImmediately", &engine::UIElementGroup::HideImmediately);
}
