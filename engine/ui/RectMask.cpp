/*
 * Finds the screen rect that clips an element by walking up its ancestors and intersecting the
 * rects of the enabled masks on the way.
 */
#include "engine/ui/RectMask.h"

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiKinds.h"

namespace engine {

std::optional<Rect> RectMask::ClipFor(const Transform* element) {
    std::optional<Rect> clip;
    // Starting at the parent leaves out a mask on the element itself, which clips only what is
    // below it.
    for (const Transform* t = element ? element->Parent() : nullptr; t; t = t->Parent()) {
        if (!MayHold<RectMask>(t->GetGameObject())) continue;
        RectMask* mask = t->GetGameObject()->GetComponent<RectMask>();
        if (!mask || !mask->Enabled()) continue;
        RectTransform* rt = RectTransform::Of(const_cast<Transform*>(t));
        if (!rt) continue;
        Rect r = rt->ScreenRect();
        // The first mask sets the clip on its own; an optional still without a value means
        // unclipped.
        clip = clip ? Rect::Intersect(*clip, r) : r;
    }
    return clip;
}

}  // namespace engine

ENGINE_REGISTER(engine::RectMask) { type.Name("UI.RectMask").Base<engine::Component>(); }
