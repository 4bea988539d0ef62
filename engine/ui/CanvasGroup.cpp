/*
 * Registers the group's fields and folds enabled groups, from an element upwards, into one State
 * worked out afresh on each call.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/ui/UiKinds.h"

namespace engine {

ENGINE_REGISTER(CanvasGroup) {
    type.Name("UI.CanvasGroup")
        .Base<Component>()
        .Field("alpha", &CanvasGroup::alpha, "0..1, multiplies into every graphic below")
        .Field("interactable", &CanvasGroup::interactable, "off: every selectable below is disabled")
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts, "off: pointers pass through everything below")
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups, "stop combining with groups above");
}

CanvasGroup::State CanvasGroup::Effective(const Transform* element) {
    State s;
    for (const Transform* t = element; t; t = t->Parent()) {
        if (!MayHold<CanvasGroup>(t->GetGameObject())) continue;
        bool stop = false;
        const auto& components = t->GetGameObject()->Components();
        for (size_t i = 1; i < components.size(); ++i) {  // past the Transform
            auto* g = UiCast<CanvasGroup>(components[i].get());
            // A disabled group is skipped whole, so its ignoreParentGroups does not end the walk
            // either.
            if (!g || !g->Enabled() || g->IsDestroyed()) continue;
            // Alpha 0.5 here and 0.5 on a parent give 0.25; the product is not clamped.
            s.alpha *= g->alpha;
            s.interactable = s.interactable && g->interactable;
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
            stop = stop || g->ignoreParentGroups;
        }
        // Tested after the inner loop, so the group that ignores its parents, and others on its
        // object, still count.
        if (stop) break;
    }
    return s;
}

}  // namespace engine
