/*
 * Moves the component's own rectangle onto a chosen place, reusing one tween. The index overloads
 * resolve a place and end in the rectangle overload, which runs SetUp if it has not run yet, so a
 * call before Start works too. The tween starts from the current placement, so a new call in
 * mid-slide continues from there.
 */
#include "kit/tween/RectToRect.h"

#include "engine/data/Registry.h"
#include "kit/tween/QTweenerExtentions.h"
#include "kit/tween/RectPlacement.h"

namespace NorvoKit::UI {

void RectTransformExtentions::SetAnchorsSoft(engine::RectTransform* rect, engine::Vector2 anchorMin,
                                             engine::Vector2 anchorMax) {
    if (!rect) return;
    rect->SyncChain();
    const engine::Vector2 size{rect->Width(), rect->Height()};
    // Size and position are measured before the anchors change, since both depend on them.
    const engine::Vector3 position = rect->Position();
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMax;
    rect->sizeDelta = size;
    // Comes last: new anchors and size shift the rectangle, and this puts it back.
    QTweeners::RectPlacement::SetPosition(*rect, position);
}

RectToRect::RectToRect() = default;

void RectToRect::SetUp() {
    if (initialized) return;
    myRT = dynamic_cast<engine::RectTransform*>(GetTransform());
    RectTransformExtentions::SetAnchorsSoft(myRT.Get(), {0.5f, 0.5f}, {0.5f, 0.5f});
    initialized = true;
}

void RectToRect::Start() {
    SetUp();
    // An index such as -1, or an empty list, leaves the rectangle where it is.
    if (defaultPlace >= 0 && defaultPlace < static_cast<int>(rectsPlaces.size())) GoToRect(defaultPlace, 0);
}

void RectToRect::OnDisable() {
    // Nothing here resumes the slide when the component is enabled again.
    if (myTween.IsPlaying()) myTween.Stop();
}

void RectToRect::GoToRect(int rectIndex) { GoToRect(rectIndex, duration); }

void RectToRect::GoToRect(int rectIndex, float customDuration) {
    GoToRect(rectsPlaces[static_cast<size_t>(rectIndex)].Get(), customDuration);
}

void RectToRect::GoToRect(engine::RectTransform* targetRect, float customDuration) {
    SetUp();
    // Set before the run begins: its first step already reads the clock and the easing.
    myTween.SetEasingType(easingType)->SetUnscaledTimeUsage(useUnscaledTime);
    QTweeners::QTweenerExtentions::QTweenAdaptRect(myRT.Get(), &myTween, targetRect, customDuration);
}

}  // namespace NorvoKit::UI

ENGINE_REGISTER(NorvoKit::UI::RectToRect) {
    using R = NorvoKit::UI::RectToRect;
    // The cast on GoToRect selects the one-argument version among the three overloads.
    type.Name("NorvoKit.UI.RectToRect")
        .Base<engine::Component>()
        .Field("rectsPlaces", &R::rectsPlaces, "the place rectangles")
        .Field("easingType", &R::easingType)
        .Field("duration", &R::duration, "seconds")
        .Field("useUnscaledTime", &R::useUnscaledTime)
        .Field("defaultPlace", &R::defaultPlace, "place taken when it first runs; outside the places: stay")
        .Method("GoToRect", static_cast<void (R::*)(int)>(&R::GoToRect));
}
