/*
 * Works out a UI element's rectangle from its anchors, pivot and size fields, and writes the
 * resulting place into the transform's local x and y. Two calculations, one for the rect and one
 * for the pivot's position, take the parent's rect as input. The plain getters obtain that rect by
 * asking up the tree, while the sync walks hand it down from parent to child. Corner, centre and
 * hit queries sync the chain of UI ancestors first, since the conversions to and from world space
 * depend on the local positions the sync writes.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <vector>

#include "engine/data/Registry.h"

namespace engine {

ENGINE_REGISTER(RectTransform) {
    type.Name("UI.RectTransform")
        .Base<Transform>()
        .Field("anchorMin", &RectTransform::anchorMin, "lower-left anchor as a fraction of the parent rect")
        .Field("anchorMax", &RectTransform::anchorMax, "upper-right anchor as a fraction of the parent rect")
        .Field("pivot", &RectTransform::pivot, "the point the rect is placed and turned about, 0..1 of its size")
        .Field("sizeDelta", &RectTransform::sizeDelta, "size added to the anchors' span, canvas units")
        .Field("anchoredPosition", &RectTransform::anchoredPosition, "pivot offset from the anchor point, canvas units");
}

RectTransform* RectTransform::ParentRectTransform() const { return Of(Parent()); }

Rect RectTransform::ParentRect() const {
    // The parent's GetRect asks its own parent in turn, so the recursion climbs until an ancestor
    // has no RectTransform above it.
    if (RectTransform* p = ParentRectTransform()) return p->GetRect();
    return {};
}

Rect RectTransform::GetRect() const { return RectIn(ParentRect()); }

Rect RectTransform::RectIn(const Rect& parent) const {
    // Anchors 0 and 1 in a parent 400 wide with sizeDelta.x -20 give w = 380. Equal anchors span
    // nothing, so the size is then sizeDelta alone. The result is not clamped and can be negative.
    float w = (anchorMax.x - anchorMin.x) * parent.width + sizeDelta.x;
    float h = (anchorMax.y - anchorMin.y) * parent.height + sizeDelta.y;
    // Offsetting by the pivot puts it at the local origin: w = 380 with pivot.x 0.5 gives x =
    // -190.
    return {-pivot.x * w, -pivot.y * h, w, h};
}

Vector2 RectTransform::LayoutPosition() const { return LayoutPositionIn(ParentRect()); }

Vector2 RectTransform::LayoutPositionIn(const Rect& parent) const {
    // parent.x is already measured from the parent's pivot, so these points are in the parent's
    // local space. A parent 400 wide with x = -200 and anchors 0 and 1 gives -200 and 200; a
    // pivot.x of 0.25 then picks -100.
    Vector2 minPoint{parent.x + parent.width * anchorMin.x, parent.y + parent.height * anchorMin.y};
    Vector2 maxPoint{parent.x + parent.width * anchorMax.x, parent.y + parent.height * anchorMax.y};
    Vector2 anchorPoint{minPoint.x + (maxPoint.x - minPoint.x) * pivot.x,
                        minPoint.y + (maxPoint.y - minPoint.y) * pivot.y};
    return anchorPoint + anchoredPosition;
}

void RectTransform::SyncPlacement(bool recursive) {
    if (RectTransform* parent = ParentRectTransform()) {
        const Rect parentRect = parent->GetRect();
        SyncIn(&parentRect, recursive);
    } else {
        SyncIn(nullptr, recursive);
    }
}

Rect RectTransform::SyncIn(const Rect* parent, bool recursive) {
    // A root rect (a canvas, or UI under a non-UI object) is placed by its owner.
    // An unchanged placement is not written: a write marks the whole subtree for a fresh read.
    if (parent) {
        Vector2 p = LayoutPositionIn(*parent);
        const Vector3 local = LocalPosition();
        // An exact float comparison is enough, because unchanged fields repeat the same
        // arithmetic. The layout has no say over z, so it is carried over.
        if (p.x != local.x || p.y != local.y) SetLocalPosition({p.x, p.y, local.z});
    }
    const Rect mine = RectIn(parent ? *parent : Rect{});
    // A child without a RectTransform ends the walk on its branch, so UI below it is not reached
    // from here.
    if (recursive)
        for (Transform* child : Children())
            if (RectTransform* rt = Of(child); rt && rt->GetGameObject()->ActiveSelf()) rt->SyncIn(&mine, true);
    return mine;
}

void RectTransform::OnEnable() { SyncPlacement(true); }

void RectTransform::SyncChain() {
    // From the top-most UI ancestor down, each element's rect handed to the next. The chain's
    // room is kept between calls (raycasts sync a chain per graphic).
    static thread_local std::vector<RectTransform*> chain;
    chain.clear();
    for (RectTransform* r = this; r; r = r->ParentRectTransform()) chain.push_back(r);
    Rect parent;
    const Rect* above = nullptr;  // the top-most has no UI parent
    // The chain was gathered from this element upwards, so it is walked backwards to start at the
    // top.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // `above` points at `parent` from the second step on; SyncIn has finished reading it by
        // the time its result is assigned over it.
        parent = (*it)->SyncIn(above, false);
        above = &parent;
    }
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() {
    SyncChain();
    Rect r = GetRect();
    return {TransformPoint({r.x, r.y, 0}), TransformPoint({r.x + r.width, r.y, 0}),
            TransformPoint({r.x + r.width, r.y + r.height, 0}), TransformPoint({r.x, r.y + r.height, 0})};
}

Rect RectTransform::ScreenRect() {
    auto c = GetWorldCorners();
    // Seeded from a real corner, since starting at zero would stretch the box to the origin.
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (const Vector3& p : c) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Vector2 RectTransform::ScreenCenter() {
    SyncChain();
    Rect r = GetRect();
    Vector3 c = TransformPoint({r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0});
    return {c.x, c.y};
}

bool RectTransform::ContainsScreenPoint(Vector2 point) {
    SyncChain();
    // Moving the point into local space lets a turned or scaled rect be tested with plain
    // axis-aligned bounds.
    Vector3 local = InverseTransformPoint({point.x, point.y, 0});
    // The size tests are needed because inclusive edges alone would let a zero-sized rect be hit
    // at its origin.
    Rect r = GetRect();
    // Edges count as inside on both sides so a point on a shared edge hits the top-most one.
    return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height &&
           r.width > 0 && r.height > 0;
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    Rect parent = ParentRect();
    // Solves RectIn for sizeDelta: a size of 300 with anchors 0 and 1 in a parent 400 wide stores
    // -100. An axis other than 0 is taken as y.
    if (axis == 0) sizeDelta.x = size - (anchorMax.x - anchorMin.x) * parent.width;
    else sizeDelta.y = size - (anchorMax.y - anchorMin.y) * parent.height;
}

}  // namespace engine
