#include "engine/ui/RectMask.h"

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/ui/RectTransform.h"

namespace engine {

std::optional<Rect> RectMask::ClipFor(const Transform* element) {
    std::optional<Rect> clip;
    for (const Transform* t = element ? element->Parent() : nullptr; t; t = t->Parent()) {
        RectMask* mask = t->GetGameObject()->GetComponent<RectMask>();
        if (!mask || !mask->Enabled()) continue;
        auto* rt = dynamic_cast<RectTransform*>(const_cast<Transform*>(t));
        if (!rt) continue;
        Rect r = rt->ScreenRect();
        clip = clip ? Rect::Intersect(*clip, r) : r;
    }
    return clip;
}

}  // namespace engine

ENGINE_REGISTER(engine::RectMask) { type.Name("UI.RectMask").Base<engine::Component>(); }
