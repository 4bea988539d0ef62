#include "kit/ui/input/RectPlacement.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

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
    const engine::Vector2 layout = rect->LayoutPosition();
    rect->anchoredPosition += engine::Vector2{local.x, local.y} - layout;
    rect->SyncPlacement();
}

engine::Vector3 RectPlacement::WorldPosition(engine::RectTransform* rect) {
    if (!rect) return {};
    PlaceRootCanvas(rect);
    rect->SyncChain();
    return rect->Position();
}

}  // namespace NorvoKit
