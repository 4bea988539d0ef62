#include "kit/ui/input/RectPlacement.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/panels/UIElement.h"

namespace NorvoKit {

namespace {
// Root canvases are placed on the screen by their own pass; make sure the element's is current.
void PlaceRootCanvas(engine::RectTransform* rect) {
    if (engine::Canvas* c = rect->GetGameObject()->GetComponentInParent<engine::Canvas>())
        if (engine::Canvas* root = c->RootCanvas()) root->UpdatePlacement();
}
}  // namespace

void RectPlacement::SetWorldPosition(engine::RectTransform* rect, engine::Vector3 world) {
    if (!rect) return;
    PlaceRootCanvas(rect);
    rect->SyncChain();
    engine::Transform* parent = rect->Parent();
    const engine::Vector3 local = parent ? parent->InverseTransformPoint(world) : world;
    if (!rect->ParentRectTransform()) {
        rect->SetLocalPosition({local.x, local.y, rect->LocalPosition().z});
        return;
    }
    const engine::Vector2 target{local.x, local.y};
    const engine::Rect parentRect = rect->ParentRect();
    engine::UIElement* element = rect->GetGameObject()->GetComponent<engine::UIElement>();
    if (element && parentRect.width > 0 && parentRect.height > 0) {
        // A panel element replays its resting anchored position in every show and hide: move its
        // anchors so that the resting place lands on the target.
        const engine::UIAnimation& anim =
            element->GetState() == engine::UIElement::State::Hiding ? element->hideAnimation : element->showAnimation;
        const engine::Vector2 slide =
            anim.slide ? anim.slideOffset * (1 - engine::EvaluateEase(anim.ease, element->Progress())) : engine::Vector2{};
        const engine::Vector2 resting = rect->anchoredPosition - slide;
        const engine::Vector2 a{(target.x - resting.x - parentRect.x) / parentRect.width,
                                (target.y - resting.y - parentRect.y) / parentRect.height};
        const engine::Vector2 size{rect->GetRect().width, rect->GetRect().height};
        rect->anchorMin = rect->anchorMax = a;
        rect->sizeDelta = size;  // the same size with both anchors on one point
    } else {
        rect->anchoredPosition += target - rect->LayoutPosition();
    }
    rect->SyncPlacement();
}

engine::Vector3 RectPlacement::WorldPosition(engine::RectTransform* rect) {
    if (!rect) return {};
    PlaceRootCanvas(rect);
    rect->SyncChain();
    return rect->Position();
}

}  // namespace NorvoKit
