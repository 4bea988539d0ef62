/*
 * Turns pointer input into a slider's value and into the place of scrolled content. In the slider,
 * presses and drags become a 0..1 position, and value_ is written in Set alone, which also moves
 * the fill and handle anchors. In the scroll view, drags and the coasting after them share
 * MoveContent, while SetNormalizedPosition shifts the content itself. OnBeginDrag must come before
 * OnDrag, which ignores movement until dragging_ is set; OnEndDrag clears it and lets Update spend
 * the velocity_ gathered on the way. The registrations at the end expose both types to data by
 * name.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"

namespace engine {

// ---- Slider ----------------------------------------------------------------------------------

void Slider::Start() {
    started_ = true;
    // Data fills the public value without passing through Set, so it is clamped and drawn here,
    // without an event for what is only the starting state.
    Set(value, false);
}

float Slider::NormalizedValue() const {
    // Equal limits would divide by zero, so they count as 0. Reversed limits work because both
    // differences change sign: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
    return maxValue == minValue ? 0.0f : std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }
void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
    // std::clamp needs its low bound first, so the limits are ordered here and minValue may be
    // above maxValue.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = static_cast<float>(Mathf::RoundToInt(v));
    // Compared after clamping and rounding, so a drag that stays on the same whole number, or
    // pushes past the end, raises no event.
    bool changed = v != value_;
    value_ = v;
    // The public field is kept equal to value_, so reading it by name gives the value in force.
    value = v;
    UpdateVisuals();
    // Invoked last, so a listener already sees the new value and the moved visuals.
    if (changed && notify) onValueChanged.Invoke(v);
}

// Places the parts by anchors along one axis and leaves the other axis alone. At t = 0.25 a normal
// slider fills 0..0.25 with the handle at 0.25; a reversed one fills 0.75..1 with the handle at
// 0.75.
void Slider::UpdateVisuals() {
    float t = NormalizedValue();
    bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    int axis = (direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft) ? 0 : 1;
    auto set = [axis](Vector2& v, float x) { (axis == 0 ? v.x : v.y) = x; };
    if (RectTransform* fill = fillRect.Get()) {
        set(fill->anchorMin, reverse ? 1 - t : 0);
        set(fill->anchorMax, reverse ? 1 : t);
    }
    if (RectTransform* handle = handleRect.Get()) {
        set(handle->anchorMin, reverse ? 1 - t : t);
        set(handle->anchorMax, reverse ? 1 - t : t);
    }
}

void Slider::FromPointer(Vector2 screen) {
    auto* rt = dynamic_cast<RectTransform*>(GetTransform());
    if (!rt) return;
    // The canvases are updated before ScreenRect is read, so the pointer is measured against the
    // current layout.
    Canvas::UpdateAll();
    Rect r = rt->ScreenRect();
    bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    // The share of the rect left of (or below) the pointer: with r.x = 100 and width 200, a press
    // at 150 gives 0.25, which RightToLeft turns into 0.75 below. A rect without extent gives 0
    // instead of dividing by zero.
    float t = horizontal ? (r.width > 0 ? (screen.x - r.x) / r.width : 0) : (r.height > 0 ? (screen.y - r.y) / r.height : 0);
    t = std::clamp(t, 0.0f, 1.0f);
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable() && e.button == PointerButton::Left) FromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    if (IsInteractable()) FromPointer(e.position);
}

// ---- ScrollRect ------------------------------------------------------------------------------

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.Get()) return v;
    return dynamic_cast<RectTransform*>(GetTransform());
}

// How far the content can travel on each axis, in the rects' own units rather than screen pixels;
// 0 where the content fits inside the view.
Vector2 ScrollRect::Range() const {
    RectTransform* c = content.Get();
    RectTransform* v = View();
    if (!c || !v) return {};
    Rect cr = c->GetRect(), vr = v->GetRect();
    return {std::max(0.0f, cr.width - vr.width), std::max(0.0f, cr.height - vr.height)};
}

// The content's pivot and anchors decide where 0 is; positions are measured from the content's
// left (bottom) edge meeting the viewport's left (bottom) edge.
Vector2 ScrollRect::NormalizedPosition() const {
    RectTransform* c = content.Get();
    RectTransform* v = View();
    if (!c || !v) return {};
    Canvas::UpdateAll();
    Rect cr = c->ScreenRect(), vr = v->ScreenRect();
    Vector2 range{std::max(0.0f, cr.width - vr.width), std::max(0.0f, cr.height - vr.height)};
    // With content 500 wide in a view of 200 the range is 300; content whose left edge lies 75 to
    // the left of the view's gives 75 / 300 = 0.25.
    float x = range.x > 0 ? (vr.x - cr.x) / range.x : 0;
    float y = range.y > 0 ? (vr.y - cr.y) / range.y : 0;
    return {std::clamp(x, 0.0f, 1.0f), std::clamp(y, 0.0f, 1.0f)};
}

void ScrollRect::SetNormalizedPosition(Vector2 position) {
    RectTransform* c = content.Get();
    RectTransform* v = View();
    if (!c || !v) return;
    Vector2 now = NormalizedPosition();
    Canvas::UpdateAll();
    Rect cr = c->ScreenRect(), vr = v->ScreenRect();
    Vector2 rangePx{std::max(0.0f, cr.width - vr.width), std::max(0.0f, cr.height - vr.height)};
    // Screen pixels per content unit, taken from the width and used for both axes.
    // anchoredPosition is not in pixels, so the shift is divided by it.
    float scale = cr.width > 0 && c->GetRect().width > 0 ? cr.width / c->GetRect().width : 1;
    // A higher position moves the content the other way, hence the minus: from 0.25 to 0.75 over
    // 300 pixels is -150 pixels, or -75 units at scale 2. A locked axis gets 0.
    Vector2 deltaPx{horizontal ? -(std::clamp(position.x, 0.0f, 1.0f) - now.x) * rangePx.x : 0,
                    vertical ? -(std::clamp(position.y, 0.0f, 1.0f) - now.y) * rangePx.y : 0};
    c->anchoredPosition += deltaPx / (scale > 0 ? scale : 1);
    onValueChanged.Invoke(NormalizedPosition());
}

void ScrollRect::MoveContent(Vector2 deltaPx) {
    RectTransform* c = content.Get();
    if (!c) return;
    Vector2 before = NormalizedPosition();
    Canvas::UpdateAll();
    float scale = c->GetRect().width > 0 ? c->ScreenRect().width / c->GetRect().width : 1;
    if (scale <= 0) scale = 1;
    Vector2 d{horizontal ? deltaPx.x / scale : 0, vertical ? deltaPx.y / scale : 0};
    c->anchoredPosition += d;
    // Keep the content over the viewport: clamp through the normalised position.
    Vector2 after = NormalizedPosition();
    Canvas::UpdateAll();
    Rect cr = c->ScreenRect(), vr = View()->ScreenRect();
    Vector2 range{std::max(0.0f, cr.width - vr.width), std::max(0.0f, cr.height - vr.height)};
    // NormalizedPosition clamps its result and so hides an overshoot; the raw ratio shows on which
    // side the content has gone too far.
    float rawX = range.x > 0 ? (vr.x - cr.x) / range.x : 0;
    float rawY = range.y > 0 ? (vr.y - cr.y) / range.y : 0;
    Vector2 fix{0, 0};
    // The gap in pixels that brings the edges together again. If the content's left edge ends 20
    // right of the view's, fix.x is -20; with a range of 300 and the edge 320 to the left, it is
    // 320 - 300 = 20.
    if (rawX < 0) fix.x = (vr.x - cr.x) - 0;
    if (rawX > 1) fix.x = (vr.x - cr.x) - range.x;
    if (rawY < 0) fix.y = (vr.y - cr.y) - 0;
    if (rawY > 1) fix.y = (vr.y - cr.y) - range.y;
    if (fix.x != 0 || fix.y != 0) {
        c->anchoredPosition += fix / scale;
        // Only the axis that hit its end loses its speed; the other keeps coasting.
        velocity_ = {fix.x != 0 ? 0 : velocity_.x, fix.y != 0 ? 0 : velocity_.y};
        after = NormalizedPosition();
    }
    if (!(after == before)) onValueChanged.Invoke(after);
}

void ScrollRect::OnBeginDrag(const PointerEventData&) {
    dragging_ = true;
    // Grabbing the content stops any coasting left from an earlier drag.
    velocity_ = {};
    OnBeginDragEvent.Invoke();
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    if (!dragging_) return;
    MoveContent(e.delta);
    float dt = Time::UnscaledDeltaTime();
    // Half old speed, half new, which evens out jerky frames: from rest, 10 pixels in 0.02 s is
    // 500 per second, so velocity_ becomes 250. A zero frame time is skipped because it would
    // divide by zero.
    if (dt > 0) velocity_ = Vector2::Lerp(velocity_, e.delta / dt, 0.5f);
}

void ScrollRect::OnEndDrag(const PointerEventData&) {
    dragging_ = false;
    if (!inertia) velocity_ = {};
    OnEndDragEvent.Invoke();
}

void ScrollRect::Update() {
    if (dragging_ || (velocity_.x == 0 && velocity_.y == 0)) return;
    float dt = Time::UnscaledDeltaTime();
    if (dt <= 0) return;
    MoveContent(velocity_ * dt);
    // Raising the rate to the power dt makes the slowdown independent of the frame rate: at a rate
    // of 0.25, half a second keeps 0.5 of the speed in one step or in many.
    velocity_ *= std::pow(decelerationRate, dt);
    // The decay alone would never quite reach zero, so speeds under one pixel per second end the
    // motion.
    if (velocity_.Magnitude() < 1) velocity_ = {};
}

}  // namespace engine

ENGINE_REGISTER(engine::Slider) {
    // These numbers repeat the values of SliderDirection, so both must change together.
    engine::Registry::DefineEnum<engine::SliderDirection>(
        "UI.SliderDirection", {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});
    type.Name("UI.Slider")
        .Base<engine::Selectable>()
        .Field("minValue", &engine::Slider::minValue)
        .Field("maxValue", &engine::Slider::maxValue)
        .Field("wholeNumbers", &engine::Slider::wholeNumbers)
        .Field("value", &engine::Slider::value)
        .Field("direction", &engine::Slider::direction)
        .Field("fillRect", &engine::Slider::fillRect)
        .Field("handleRect", &engine::Slider::handleRect)
        .Event("onValueChanged", &engine::Slider::onValueChanged)
        .Method("SetValue", &engine::Slider::SetValue);
}

ENGINE_REGISTER(engine::ScrollRect) {
    type.Name("UI.ScrollRect")
        .Base<engine::Component>()
        .Field("content", &engine::ScrollRect::content)
        .Field("viewport", &engine::ScrollRect::viewport)
        .Field("horizontal", &engine::ScrollRect::horizontal)
        .Field("vertical", &engine::ScrollRect::vertical)
        .Field("inertia", &engine::ScrollRect::inertia)
        .Field("decelerationRate", &engine::ScrollRect::decelerationRate, "velocity kept per second")
        .Event("onValueChanged", &engine::ScrollRect::onValueChanged)
        .Event("OnBeginDrag", &engine::ScrollRect::OnBeginDragEvent)
        .Event("OnEndDrag", &engine::ScrollRect::OnEndDragEvent)
        .Method("SetHorizontalNormalizedPosition", &engine::ScrollRect::SetHorizontalNormalizedPosition)
        .Method("SetVerticalNormalizedPosition", &engine::ScrollRect::SetVerticalNormalizedPosition)
        .Method("StopMovement", &engine::ScrollRect::StopMovement);
}
