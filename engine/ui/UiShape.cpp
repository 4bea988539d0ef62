/*
 * Turns a UiShape into draw list primitives. AppendDraw drops shapes that would not show, then
 * either passes the rect to AppendArrow or measures a centre and radius for a disc or ring. Points
 * go through the RectTransform first, so lengths in canvas units must be multiplied by its lossy
 * scale to match them.
 */
#include "engine/ui/UiShape.h"

#include <algorithm>
#include <cmath>

#include "engine/data/Registry.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER(UiShape) {
    Registry::DefineEnum<UiShapeKind>("UI.ShapeKind", {{"Disc", 0}, {"Ring", 1}, {"Arrow", 2}});
    type.Name("UI.Shape")
        .Base<Graphic>()
        .Field("shape", &UiShape::shape, "Disc, Ring or Arrow")
        .Field("thickness", &UiShape::thickness, "ring thickness, or arrow outline, in canvas units");
}

void UiShape::AppendArrow(DrawList& list, RectTransform& rt, Rect r, Color c) const {
    // Corners in the rect's own units, taken through its transform so the arrow turns and scales
    // with it: the head spans the full width over the upper half, the shaft a third of it below.
    auto at = [&](float u, float v) {
        // u and v are fractions of the rect, v = 1 being the top edge: with x = -50 and width 100,
        // u = 0.5 gives x = 0.
        Vector3 p = rt.TransformPoint({r.x + r.width * u, r.y + r.height * v, 0});
        return Vector2{p.x, p.y};
    };
    const Vector2 outline[] = {at(0.5f, 1), at(1, 0.5f), at(2 / 3.0f, 0.5f), at(2 / 3.0f, 0),
                               at(1 / 3.0f, 0), at(1 / 3.0f, 0.5f), at(0, 0.5f)};
    // The outline is concave where head meets shaft, so it is filled as two convex pieces picked
    // by index; reordering the points breaks both.
    list.Triangle(outline[0], outline[1], outline[6], c);
    const Vector2 shaft[] = {outline[2], outline[3], outline[4], outline[5]};
    list.Polygon(shaft, c);
    if (thickness > 0) {
        const Color dark{c.r * 0.35f, c.g * 0.35f, c.b * 0.35f, c.a};
        list.OutlinePolygon(outline, dark, thickness * std::abs(rt.LossyScale().x));
    }
}

void UiShape::AppendDraw(DrawList& list, float groupAlpha) {
    RectTransform* rt = GetRectTransform();
    if (!rt) return;
    Color c = DrawColor(groupAlpha);
    if (c.a <= 0) return;
    Rect r = rt->GetRect();
    if (r.width <= 0 || r.height <= 0) return;
    if (shape == UiShapeKind::Arrow) {
        AppendArrow(list, *rt, r, c);
        return;
    }
    Vector3 scale = rt->LossyScale();
    float sx = std::abs(scale.x), sy = std::abs(scale.y);
    Vector3 centre = rt->TransformPoint({r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0});
    // A 100 by 60 rect at scale (1, 2) measures 100 by 120, so the radius is 50.
    float radius = 0.5f * std::min(r.width * sx, r.height * sy);
    if (radius <= 0) return;
    if (shape == UiShapeKind::Disc) {
        list.Disc({centre.x, centre.y}, radius, c);
    } else {
        // Capped at the radius, where the ring has no hole left.
        float t = std::min(thickness * std::min(sx, sy), radius);
        list.Ring({centre.x, centre.y}, radius, t, c);
    }
}

}  // namespace engine
