#pragma once
// Layout groups: place an element's children in a row (horizontal), a column (vertical) or a
// grid of equal cells that wraps into rows.
// Children are the active ones with a rect and without ignoreLayout, in sibling order; rows
// run left to right, columns top to bottom. Padding insets the content, spacing separates
// children, childAlignment places the content (and each child across the other axis) when it
// does not fill the rect. With a childControl flag the group sets the children's sizes on that
// axis: between their min and preferred sizes when the rect is smaller than the preferred
// total, plus a share of the extra space by flexible size when larger (childForceExpand counts
// every child as at least 1 flexible); without it the children keep their sizes and are only
// positioned. A group's own min, preferred and flexible sizes are its children's totals plus
// padding, so groups nest and a content-size fitter can size a group to its children.
//
// The group writes its children's anchors (to its top-left), anchored positions and sizes when
// the layout is rebuilt: by Canvas::UpdateAll each frame before raycasts and drawing, or at
// once with LayoutRebuilder::ForceRebuildLayoutImmediate.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace engine {

class RectTransform;

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// Insets in canvas units.
struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
public:
    RectOffset padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;

    // True for a column, false for a row.
    virtual bool IsVertical() const = 0;

    // The children the group lays out.
    std::vector<RectTransform*> LayoutChildren() const;
    // The same into `out` (replacing what it held), for the passes that keep their lists.
    void CollectLayoutChildren(std::vector<RectTransform*>& out) const;
    // The group's totals along an axis (0 = x, 1 = y), padding included.
    virtual void CalculateSizes(int axis, float& min, float& preferred, float& flexible) const;
    // Sizes and places the children along an axis inside the group's current rect.
    virtual void SetChildrenAlongAxis(int axis) const;
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    bool IsVertical() const override { return false; }
};

class VerticalLayoutGroup : public LayoutGroup {
public:
    bool IsVertical() const override { return true; }
};

// A grid: children of one cell size in rows, left to right, then top to bottom, wrapping to a
// new row when the next cell would cross the group's right edge (or after constraintCount
// columns when that is above 0). Spacing separates cells on both axes; childAlignment places the
// whole grid in the rect. The group sets every child's size to cellSize. Its preferred width is
// one row of every child (or of constraintCount), its minimum one cell; its height is the rows
// the current width gives, so a content-size fitter can grow the group to its rows.
class GridLayoutGroup : public LayoutGroup {
public:
    Vector2 cellSize{100, 100};
    int constraintCount = 0;

    bool IsVertical() const override { return false; }
    void CalculateSizes(int axis, float& min, float& preferred, float& flexible) const override;
    void SetChildrenAlongAxis(int axis) const override;
    // The columns the grid has for `children` cells at its current width (at least 1).
    int Columns(int children) const;
};

// The sizes layout reads from an element, combining its LayoutElement, layout group and graphic.
class LayoutUtility {
public:
    static float GetMinSize(RectTransform* rect, int axis);
    // Never below the min size.
    static float GetPreferredSize(RectTransform* rect, int axis);
    static float GetFlexibleSize(RectTransform* rect, int axis);
};

class LayoutRebuilder {
public:
    // Applies every content-size fitter and layout group in the tree below `root` (widths for
    // the whole tree first, then heights, so wrapped texts know their width) and syncs the rects.
    static void ForceRebuildLayoutImmediate(RectTransform* root);
    // The same without the final sync (Canvas::UpdateAll syncs once afterwards).
    static void RebuildTree(RectTransform* root);
    // RebuildTree for a tree whose elements holding a fitter or a layout group are `nodes`, in
    // pre-order (the others have nothing to apply): the same work without the walk.
    static void RebuildNodes(const std::vector<RectTransform*>& nodes);
    // How many anchors and sizes (one axis each) layout has changed so far, in any rebuild.
    // Layout reads anchors and sizes and never a position, so after a rebuild that changed none
    // of them, the same rebuild again would write every value as it finds it (positions too).
    static uint64_t SizeChanges();
};

}  // namespace engine
