/*
 * Gives a drawable element its rect, its canvas lookup and its tint. A fade stores just two
 * colours, a start time and a length; the tint is worked out from the clock each time it is asked
 * for, so nothing has to tick. Drawing multiplies that tint into the authored colour, then scales
 * alpha by the group's.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiKinds.h"

namespace engine {

ENGINE_REGISTER(Graphic) {
    type.Name("UI.Graphic")
        .Base<Component>()
        .Field("color", &Graphic::color, "the authored colour")
        .Field("raycastTarget", &Graphic::raycastTarget, "off: pointers never hit this graphic");
}

void Graphic::Awake() { GetRectTransform(); }

RectTransform* Graphic::GetRectTransform() const {
    GameObject* o = GetGameObject();
    return o ? o->AddComponent<RectTransform>() : nullptr;
}

Canvas* Graphic::GetCanvas() const {
    for (Transform* t = GetTransform(); t; t = t->Parent()) {
        if (!MayHold<Canvas>(t->GetGameObject())) continue;
        const auto& components = t->GetGameObject()->Components();
        for (size_t i = 1; i < components.size(); ++i)  // past the Transform
            if (auto* canvas = UiCast<Canvas>(components[i].get()); canvas && canvas->Enabled() && !canvas->IsDestroyed())
                return canvas;
    }
    return nullptr;
}

void Graphic::CrossFadeColor(Color target, float duration) {
    // Read before the fields below are overwritten, so a fade begun during another carries on from
    // the tint showing now.
    fadeFrom_ = CurrentTint();
    fadeTo_ = target;
    fadeStart_ = Time::RealtimeAsDouble();
    fadeDuration_ = std::max(0.0f, duration);
}

Color Graphic::CurrentTint() const {
    // Keeps a zero length out of the division below.
    if (fadeDuration_ <= 0) return fadeTo_;
    float t = static_cast<float>((Time::RealtimeAsDouble() - fadeStart_) / fadeDuration_);
    return Color::Lerp(fadeFrom_, fadeTo_, t);
}

Color Graphic::DrawColor(float groupAlpha) const {
    Color c = MultiplyColors(color, CurrentTint());
    c.a *= groupAlpha;
    return c;
}

bool Graphic::RaycastHit(Vector2 screenPoint) {
    RectTransform* rt = GetRectTransform();
    return rt && rt->ContainsScreenPoint(screenPoint);
}

}  // namespace engine
