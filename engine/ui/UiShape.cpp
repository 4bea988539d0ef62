#include "engine/ui/UiShape.h"

#include <algorithm>
#include <cmath>

#include "engine/data/Registry.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER(UiShape) {
    Registry::DefineEnum<UiShapeKind>("UI.ShapeKind", {{"Disc", 0}, {"Ring", 1}});
    type.Name("UI.Shape")
        .Base<Graphic>()
        .Field("shape", &UiShape::shape, "Disc or Ring")
        .Field("thickness", &UiShape::thickness, "ring thickness in canvas units");
}

void UiShape::AppendDraw(DrawList& list, float groupAlpha) {
    RectTransform* rt = GetRectTransform();
    if (!rt) return;
    Color c = DrawColor(groupAlpha);
    if (c.a <= 0) return;
    Rect r = rt->GetRect();
    if (r.width <= 0 || r.height <= 0) return;
    Vector3 scale = rt->LossyScale();
    float sx = std::abs(scale.x), sy = std::abs(scale.y);
    Vector3 centre = rt->TransformPoint({r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0});
    float radius = 0.5f * std::min(r.width * sx, r.height * sy);
    if (radius <= 0) return;
    if (shape == UiShapeKind::Disc) {
        list.Disc({centre.x, centre.y}, radius, c);
    } else {
        float t = std::min(thickness * std::min(sx, sy), radius);
        list.Ring({centre.x, centre.y}, radius, t, c);
    }
}

}  // namespace engine
