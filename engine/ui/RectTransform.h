#pragma once
// RectTransform: the placement of a UI element as a rectangle inside its parent's rectangle.
// The anchors (anchorMin, anchorMax, fractions 0..1 of the parent rect) mark two reference
// points in the parent; the rect spans the anchors' distance plus sizeDelta, and its pivot (a
// fraction of its own rect) sits at the point between the anchors chosen by the pivot, moved by
// anchoredPosition. Units are canvas units (screen pixels divided by the canvas scale factor).
// It replaces the object's Transform, so local scale and rotation work as on any object and
// compose down the tree; the local position's x and y follow from the layout fields and are
// written back whenever the rect is synced (SyncPlacement, or any query of world corners).
//
// A recursive sync (the layout pass's) leaves switched-off elements and everything below them
// as they are: nothing draws them or hits them, and the pass would otherwise visit every one each
// frame. An element is synced, with its switched-on subtree, as it is switched on (before the
// other components of its object, and before those of the objects below it, hear of it), and any
// query of its corners or centre syncs its chain first, switched off or not; so a place read right
// after a switch-on, or asked of a switched-off element, is its place in the current layout.
//
// A parent that has no RectTransform counts as a zero-sized rect at its origin.

#include <array>
#include <typeinfo>

#include "engine/core/GameObject.h"
#include "engine/present/DrawList.h"

namespace engine {

class RectTransform final : public Transform {
public:
    // The transform as a UI rect, or null: a type test without a cast search (the class is final).
    static RectTransform* Of(Transform* t) {
        return t && typeid(*t) == typeid(RectTransform) ? static_cast<RectTransform*>(t) : nullptr;
    }
    static const RectTransform* Of(const Transform* t) {
        return t && typeid(*t) == typeid(RectTransform) ? static_cast<const RectTransform*>(t) : nullptr;
    }

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100, 100};
    Vector2 anchoredPosition;

    // The rect in this element's local space: the pivot is the origin, x/y the bottom-left corner.
    Rect GetRect() const;
    float Width() const { return GetRect().width; }
    float Height() const { return GetRect().height; }
    // The parent's rect in its own local space (zero-sized at the origin for a non-UI parent).
    Rect ParentRect() const;
    // The pivot's position in the parent's local space from the layout fields.
    Vector2 LayoutPosition() const;

    // Writes the layout position into the local position (z kept) for this element and, with
    // `recursive`, every switched-on UI descendant (a switched-off one is synced as it is switched
    // on).
    void SyncPlacement(bool recursive = false);
    // Switched on: this element and its switched-on subtree take their places in the layout.
    void OnEnable() override;
    // The four corners in world space (screen pixels for a canvas on the screen), counter-clockwise
    // from the bottom-left; syncs this element and its ancestors first.
    std::array<Vector3, 4> GetWorldCorners();
    // The bounding box of the world corners, in screen pixels.
    Rect ScreenRect();
    // The world position of the rect's centre.
    Vector2 ScreenCenter();
    // True when the screen point falls inside the rect (through rotation and scale).
    bool ContainsScreenPoint(Vector2 point);

    // Sets the rect's width or height along an axis (0 = x, 1 = y) by adjusting sizeDelta.
    void SetSizeWithCurrentAnchors(int axis, float size);
    // The parent's RectTransform, or null.
    RectTransform* ParentRectTransform() const;
    // Syncs the chain from the top-most UI ancestor down to this element.
    void SyncChain();

    // The rect inside a parent rect already worked out: the walks down a tree pass each
    // element's rect to its children instead of each child working out the rects of all its
    // ancestors again (the same arithmetic, so the same values as GetRect).
    Rect RectIn(const Rect& parent) const;

private:
    // The layout position inside a parent rect already worked out (see RectIn).
    Vector2 LayoutPositionIn(const Rect& parent) const;
    // SyncPlacement below a parent whose rect is `parent` (null: no UI parent); returns this
    // element's rect.
    Rect SyncIn(const Rect* parent, bool recursive);
};

}  // namespace engine
