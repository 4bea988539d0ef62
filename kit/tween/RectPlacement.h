#pragma once
// Placing a UI rectangle from a tween. A rect's local x and y follow from its anchors and
// anchored position and are rewritten whenever the layout syncs, so a tween that moves a rect
// writes the position and then shifts the anchored position to match: the move survives the
// next sync. Plain transforms are placed directly.

#include <typeinfo>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace NorvoKit::QTweeners {

class RectPlacement {
public:
    // Sets the world position; for a rect under a UI parent the anchored position follows.
    static void SetPosition(engine::Transform& t, engine::Vector3 world) {
        t.SetPosition(world);
        Settle(t);
    }
    // Sets the local position; for a rect under a UI parent the anchored position follows.
    static void SetLocalPosition(engine::Transform& t, engine::Vector3 local) {
        t.SetLocalPosition(local);
        Settle(t);
    }

private:
    static void Settle(engine::Transform& t) {
        // A plain transform (every character a knock-back moves) is told apart by its exact type
        // first: the cast alone compares type names.
        if (typeid(t) == typeid(engine::Transform)) return;
        auto* rect = dynamic_cast<engine::RectTransform*>(&t);
        if (!rect || !rect->ParentRectTransform()) return;  // a root rect is placed by its owner
        const engine::Vector3 local = rect->LocalPosition();
        const engine::Vector2 layout = rect->LayoutPosition();
        rect->anchoredPosition = rect->anchoredPosition + engine::Vector2{local.x - layout.x, local.y - layout.y};
    }
};

}  // namespace NorvoKit::QTweeners
