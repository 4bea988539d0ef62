/*
 * Works out how large elements want to be and writes anchors, sizes and positions for the children
 * of rows, columns and grids. Sizes are gathered from the bottom up: an element's group asks its
 * children, which may ask groups of their own. Rects are written from the top down, each element's
 * fitter before its group's children, and the x axis is finished before y starts. The passes share
 * scratch lists, one per nesting level, and one counter of changed anchors and sizes that tells a
 * caller whether a rebuild altered anything.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiKinds.h"

namespace engine {

ENGINE_REGISTER(RectOffset) {
    type.Name("UI.RectOffset")
        .Field("left", &RectOffset::left)
        .Field("right", &RectOffset::right)
        .Field("top", &RectOffset::top)
        .Field("bottom", &RectOffset::bottom);
}

ENGINE_REGISTER(LayoutGroup) {
    // These numbers are used in arithmetic: value % 3 is the column and value / 3 the row, each
    // halved into an alignment of 0, 0.5 or 1. MiddleRight, 5, gives 1 along x and 0.5 along y, so
    // the order of the values must stay.
    Registry::DefineEnum<TextAnchor>("UI.TextAnchor", {{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2},
                                                       {"MiddleLeft", 3}, {"MiddleCenter", 4}, {"MiddleRight", 5},
                                                       {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8}});
    type.Name("UI.LayoutGroup")
        .Base<Component>()
        .Field("padding", &LayoutGroup::padding, "insets of the content, canvas units")
        .Field("spacing", &LayoutGroup::spacing, "gap between children, canvas units")
        .Field("childAlignment", &LayoutGroup::childAlignment, "where the content sits when it does not fill the rect")
        .Field("childControlWidth", &LayoutGroup::childControlWidth, "the group sets the children's widths")
        .Field("childControlHeight", &LayoutGroup::childControlHeight, "the group sets the children's heights")
        .Field("childForceExpandWidth", &LayoutGroup::childForceExpandWidth, "children share extra width")
        .Field("childForceExpandHeight", &LayoutGroup::childForceExpandHeight, "children share extra height");
}

ENGINE_REGISTER(HorizontalLayoutGroup) { type.Name("UI.HorizontalLayoutGroup").Base<LayoutGroup>(); }
ENGINE_REGISTER(VerticalLayoutGroup) { type.Name("UI.VerticalLayoutGroup").Base<LayoutGroup>(); }
ENGINE_REGISTER(GridLayoutGroup) {
    type.Name("UI.GridLayoutGroup")
        .Base<LayoutGroup>()
        .Field("cellSize", &GridLayoutGroup::cellSize, "every child's size, canvas units")
        .Field("constraintCount", &GridLayoutGroup::constraintCount,
               "columns at most; 0: as many as fit the group's width");
}

ENGINE_REGISTER(LayoutElement) {
    type.Name("UI.LayoutElement")
        .Base<Component>()
        .Field("ignoreLayout", &LayoutElement::ignoreLayout, "the parent group leaves this element alone")
        .Field("minWidth", &LayoutElement::minWidth, "negative: not set")
        .Field("minHeight", &LayoutElement::minHeight, "negative: not set")
        .Field("preferredWidth", &LayoutElement::preferredWidth, "negative: not set")
        .Field("preferredHeight", &LayoutElement::preferredHeight, "negative: not set")
        .Field("flexibleWidth", &LayoutElement::flexibleWidth, "negative: not set")
        .Field("flexibleHeight", &LayoutElement::flexibleHeight, "negative: not set");
}

ENGINE_REGISTER(ContentSizeFitter) {
    Registry::DefineEnum<FitMode>("UI.FitMode", {{"Unconstrained", 0}, {"MinSize", 1}, {"PreferredSize", 2}});
    type.Name("UI.ContentSizeFitter")
        .Base<Component>()
        .Field("horizontalFit", &ContentSizeFitter::horizontalFit, "Unconstrained, MinSize or PreferredSize")
        .Field("verticalFit", &ContentSizeFitter::verticalFit, "Unconstrained, MinSize or PreferredSize");
}

namespace {

// The first enabled, undestroyed T on the object, or null. Whether the object itself is active is
// not looked at here; CollectLayoutChildren and ApplyAt test that themselves.
template <class T>
T* Active(const GameObject* o) {
    if (!MayHold<T>(o)) return nullptr;
    const auto& components = o->Components();
    for (size_t i = 1; i < components.size(); ++i)  // past the Transform
        if (auto* t = UiCast<T>(components[i].get()); t && t->Enabled() && !t->IsDestroyed()) return t;
    return nullptr;
}

// The anchors and sizes layout changed, counted over every rebuild (LayoutRebuilder::
// SizeChanges): a value is changed when its bits differ.
uint64_t g_sizeChanges = 0;

float Axis(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
void SetAxis(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }
// SetAxis for an anchor or a size, counting a change.
void SetSizeAxis(Vector2& v, int axis, float value) {
    float& field = axis == 0 ? v.x : v.y;
    // Comparing bits lets a NaN written over the same NaN count as unchanged, which a float
    // comparison would report as a change on every rebuild.
    if (std::bit_cast<uint32_t>(field) != std::bit_cast<uint32_t>(value)) ++g_sizeChanges;
    field = value;
}

// Places a child `inset` from the group's left (x) or top (y) edge; `size` < 0 keeps its size.
void SetChildAlongAxis(RectTransform* child, int axis, float inset, float size) {
    // Anchors grow upwards, so the top edge is 1 while the inset is measured downwards; that is
    // why y is negated below.
    bool fromTop = axis == 1;
    // Both anchors land on the same edge, so sizeDelta is the child's whole size on this axis and
    // not a difference from a stretched rect.
    SetSizeAxis(child->anchorMin, axis, fromTop ? 1.0f : 0.0f);
    SetSizeAxis(child->anchorMax, axis, fromTop ? 1.0f : 0.0f);
    if (size >= 0) SetSizeAxis(child->sizeDelta, axis, size);
    // Read after the write above, since the position depends on the new size.
    float s = Axis(child->sizeDelta, axis);
    float p = Axis(child->pivot, axis);
    // The position is that of the pivot, so the part of the size between the edge and the pivot is
    // added. With inset 10, size 40 and pivot 0.5, x becomes 10 + 20 = 30 and y becomes -10 - 20 =
    // -30.
    SetAxis(child->anchoredPosition, axis, fromTop ? -inset - s * (1 - p) : inset + s * p);
}

// An element's min, preferred and flexible sizes along an axis: LayoutUtility's three answers
// with its layout element and group looked up, and its group's sizes worked out, once.
struct Sizes {
    float min = 0, preferred = 0, flexible = 0;
};
Sizes ElementSizes(RectTransform* rect, int axis) {
    GameObject* o = rect->GetGameObject();
    LayoutElement* e = Active<LayoutElement>(o);
    LayoutGroup* g = Active<LayoutGroup>(o);
    Sizes group;
    bool groupKnown = false;
    // Must be called only when g is set. The group is asked at most once however many of the three
    // sizes fall back to it, because that call can descend through every nested group.
    auto groupSizes = [&]() -> const Sizes& {
        if (!groupKnown) g->CalculateSizes(axis, group.min, group.preferred, group.flexible);
        groupKnown = true;
        return group;
    };
    Sizes out;
    // A missing layout element gives -1, the same as an unset field. Zero counts as set: a
    // minWidth of 0 on a group whose children need 80 gives a min of 0.
    const float ownMin = e ? (axis == 0 ? e->minWidth : e->minHeight) : -1;
    out.min = ownMin >= 0 ? ownMin : g ? groupSizes().min : 0;
    const float ownPreferred = e ? (axis == 0 ? e->preferredWidth : e->preferredHeight) : -1;
    if (ownPreferred >= 0) {
        // The min wins over a smaller preferred size: min 120 with preferred 50 gives 120. The
        // other two branches keep the same rule, and the interpolation in SetChildrenAlongAxis
        // relies on it.
        out.preferred = std::max(out.min, ownPreferred);
    } else if (g) {
        out.preferred = std::max(out.min, groupSizes().preferred);
    } else {
        // With several graphics the largest wish wins, and starting from 0 drops the negative
        // answer of a graphic that has none.
        float best = 0;
        const auto& components = o->Components();
        if (MayHold<Graphic>(o))
            for (size_t i = 1; i < components.size(); ++i)  // past the Transform
                if (auto* graphic = UiCast<Graphic>(components[i].get()); graphic && graphic->Enabled() && !graphic->IsDestroyed())
                    best = std::max(best, graphic->PreferredSize(axis));
        out.preferred = std::max(out.min, best);
    }
    const float ownFlexible = e ? (axis == 0 ? e->flexibleWidth : e->flexibleHeight) : -1;
    out.flexible = ownFlexible >= 0 ? ownFlexible : g ? groupSizes().flexible : 0;
    return out;
}

Sizes ChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand) {
    Sizes s;
    // A child the group does not control reports its present size as both min and preferred, so
    // its slot never shrinks below that size.
    if (!controlSize) {
        s.min = Axis(child->sizeDelta, axis);
        s.preferred = s.min;
        s.flexible = 0;
    } else {
        s = ElementSizes(child, axis);
    }
    // This applies to uncontrolled children too: their slot then grows with the extra space while
    // the child keeps its size and is aligned inside the slot.
    if (forceExpand) s.flexible = std::max(s.flexible, 1.0f);
    return s;
}

// Lists kept between passes, one for each level of groups being worked on at once (a group's
// sizes ask for its children's groups' sizes): the passes allocate nothing once they have grown.
template <class T>
class Scratch {
public:
    // Borrows the list of the current depth, creating it the first time that depth is reached. The
    // lists sit behind unique_ptr so that a deeper Scratch growing lists_ does not move the vector
    // this one points to.
    Scratch() {
        if (depth_ == lists_.size()) lists_.push_back(std::make_unique<std::vector<T>>());
        list_ = lists_[depth_++].get();
        list_->clear();
    }
    // Only the depth steps back; the list keeps its capacity for the next user. Instances must
    // therefore end in the reverse order of their creation, as scoped locals do, and a copy would
    // step back twice.
    ~Scratch() { --depth_; }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::vector<T>& operator*() { return *list_; }
    std::vector<T>* operator->() { return list_; }

private:
    // Per thread and per element type, so lists of children and lists of sizes are counted
    // separately.
    static thread_local std::vector<std::unique_ptr<std::vector<T>>> lists_;
    static thread_local size_t depth_;
    std::vector<T>* list_;
};
template <class T>
thread_local std::vector<std::unique_ptr<std::vector<T>>> Scratch<T>::lists_;
template <class T>
thread_local size_t Scratch<T>::depth_ = 0;

}  // namespace

void LayoutGroup::CollectLayoutChildren(std::vector<RectTransform*>& out) const {
    // Cleared before the early return, so a caller never sees entries from an earlier pass.
    out.clear();
    Transform* t = GetTransform();
    if (!t) return;
    for (Transform* child : t->Children()) {
        RectTransform* rt = RectTransform::Of(child);
        GameObject* o = child->GetGameObject();
        if (!rt || !o->ActiveInHierarchy() || o->IsDestroyed()) continue;
        // A disabled LayoutElement is not found by Active, so its ignoreLayout has no effect and
        // the child is laid out.
        if (LayoutElement* e = Active<LayoutElement>(o); e && e->ignoreLayout) continue;
        out.push_back(rt);
    }
}

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    CollectLayoutChildren(out);
    return out;
}

namespace {
// A row's or column's totals along an axis from its children's sizes, padding included.
void Totals(const LayoutGroup& group, int axis, const std::vector<Sizes>& sizes, float& totalMin, float& totalPreferred,
            float& totalFlexible) {
    const RectOffset& padding = group.padding;
    float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
    bool across = group.IsVertical() != (axis == 1);  // children side by side on the other axis
    totalMin = pad;
    totalPreferred = pad;
    totalFlexible = 0;
    for (const Sizes& s : sizes) {
        // Children side by side share one span, so the largest decides; starting from the padding
        // covers a group with no children.
        if (across) {
            totalMin = std::max(totalMin, s.min + pad);
            totalPreferred = std::max(totalPreferred, s.preferred + pad);
            totalFlexible = std::max(totalFlexible, s.flexible);
        } else {
            // Each child brings one gap, which is one too many; the last is taken off after the
            // loop. Sizes 30 and 50 with spacing 10 and padding 20 give 20 + 40 + 60 - 10 = 110.
            totalMin += s.min + group.spacing;
            totalPreferred += s.preferred + group.spacing;
            totalFlexible += s.flexible;
        }
    }
    // An empty group has added no gap, so its totals stay at the padding alone.
    if (!across && !sizes.empty()) {
        totalMin -= group.spacing;
        totalPreferred -= group.spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
}
}  // namespace

void LayoutGroup::CalculateSizes(int axis, float& totalMin, float& totalPreferred, float& totalFlexible) const {
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    // Both lists stay borrowed while ChildSizes may enter a nested group, which then takes the
    // next level and leaves these untouched.
    Scratch<RectTransform*> children;
    CollectLayoutChildren(*children);
    Scratch<Sizes> sizes;
    for (RectTransform* child : *children) sizes->push_back(ChildSizes(child, axis, control, expand));
    Totals(*this, axis, *sizes, totalMin, totalPreferred, totalFlexible);
}

void LayoutGroup::SetChildrenAlongAxis(int axis) const {
    auto* self = RectTransform::Of(GetTransform());
    if (!self) return;
    float size = axis == 0 ? self->GetRect().width : self->GetRect().height;
    float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
    float leading = axis == 0 ? padding.left : padding.top;
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    int a = static_cast<int>(childAlignment);
    float alignment = axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
    bool across = IsVertical() != (axis == 1);
    // `required` is the content without padding; the space left over is shared out by the
    // alignment. With size 200, padding 10 on each side, content 100 and centre alignment, the
    // start is 10 + 80 * 0.5 = 50.
    auto startOffset = [&](float required) { return leading + (size - (required + pad)) * alignment; };
    Scratch<RectTransform*> scratch;
    std::vector<RectTransform*>& children = *scratch;
    CollectLayoutChildren(children);
    if (across) {
        float inner = size - pad;
        for (RectTransform* child : children) {
            const Sizes c = ChildSizes(child, axis, control, expand);
            const float min = c.min, pref = c.preferred, flex = c.flexible;
            // A flexible child fills the inner space, others stop at their preferred size, and
            // none goes below its min. With an inner size of 100, min 20 and preferred 60 give 60,
            // or 100 when flexible; a min of 120 gives 120 and overflows. The inner max keeps the
            // upper bound from falling below the lower one, which std::clamp requires.
            float required = std::clamp(inner, min, std::max(min, flex > 0 ? size : pref));
            float start = startOffset(required);
            if (control) SetChildAlongAxis(child, axis, start, required);
            else SetChildAlongAxis(child, axis, start + (required - Axis(child->sizeDelta, axis)) * alignment, -1);
        }
        return;
    }
    // Each child's sizes are worked out once, for the totals and for its own place: placing a
    // child changes nothing another child's sizes read (its own fields, its subtree, the group's
    // rect).
    Scratch<Sizes> sizes;
    for (RectTransform* child : children) sizes->push_back(ChildSizes(child, axis, control, expand));
    float totalMin, totalPreferred, totalFlexible;
    Totals(*this, axis, *sizes, totalMin, totalPreferred, totalFlexible);
    float pos = leading;
    float flexMultiplier = 0;
    float surplus = size - totalPreferred;
    if (surplus > 0) {
        // With nothing flexible the whole block is moved by the alignment; the padding is taken
        // off because startOffset adds it again. Otherwise the children absorb the surplus and the
        // content begins at the leading padding: a surplus of 60 over flexible sizes 1 and 2 gives
        // them 20 and 40.
        if (totalFlexible == 0) pos = startOffset(totalPreferred - pad);
        else flexMultiplier = surplus / totalFlexible;
    }
    float lerp = 0;
    // 0 stands for the min sizes and 1 for the preferred ones. Totals of 100 and 200 in a rect of
    // 150 give 0.5, so a child with min 20 and preferred 60 gets 40. Below the total min it stays
    // at 0 and the children run past the rect. Equal totals skip the division by zero.
    if (totalMin != totalPreferred) lerp = std::clamp((size - totalMin) / (totalPreferred - totalMin), 0.0f, 1.0f);
    for (size_t i = 0; i < children.size(); ++i) {
        RectTransform* child = children[i];
        const float min = (*sizes)[i].min, pref = (*sizes)[i].preferred, flex = (*sizes)[i].flexible;
        float childSize = min + (pref - min) * lerp + flex * flexMultiplier;
        if (control) SetChildAlongAxis(child, axis, pos, childSize);
        else SetChildAlongAxis(child, axis, pos + (childSize - Axis(child->sizeDelta, axis)) * alignment, -1);
        // Advances by the slot and not by the child's own size, so uncontrolled children still
        // keep to the shared-out spacing.
        pos += childSize + spacing;
    }
}

int GridLayoutGroup::Columns(int children) const {
    // Starts from a single row holding every child; the width and the constraint can only lower
    // it.
    int columns = std::max(children, 1);
    if (auto* self = RectTransform::Of(GetTransform())) {
        const float inner = self->GetRect().width - padding.left - padding.right;
        const float step = cellSize.x + spacing;
        // Cells that fit: n cells take n * cell + (n - 1) * spacing.
        const int fit = step > 0 ? static_cast<int>(std::floor((inner + spacing) / step + 1e-4f)) : columns;
        // A group narrower than one cell still gets one column, since callers divide by the
        // result.
        columns = std::min(columns, std::max(fit, 1));
    }
    if (constraintCount > 0) columns = std::min(columns, constraintCount);
    return columns;
}

void GridLayoutGroup::CalculateSizes(int axis, float& min, float& preferred, float& flexible) const {
    Scratch<RectTransform*> children;
    CollectLayoutChildren(*children);
    const int n = static_cast<int>(children->size());
    flexible = 0;
    // The width answers depend on the child count and never on the current rect, while the height
    // below reads the width through Columns. That is why x must be settled before y is asked for.
    if (axis == 0) {
        const float pad = padding.left + padding.right;
        const int row = constraintCount > 0 ? std::min(n, constraintCount) : n;
        min = pad + (n > 0 ? cellSize.x : 0);
        // Four cells of 100 with spacing 10 give 4 * 110 - 10 = 430 plus padding, the trailing gap
        // being taken off.
        preferred = std::max(min, pad + (row > 0 ? static_cast<float>(row) * (cellSize.x + spacing) - spacing : 0));
        return;
    }
    const float pad = padding.top + padding.bottom;
    const int columns = Columns(n);
    // Rounds up so that a partly filled row counts: 7 children in 3 columns give (7 + 2) / 3 = 3
    // rows.
    const int rows = n > 0 ? (n + columns - 1) / columns : 0;
    min = preferred = pad + (rows > 0 ? static_cast<float>(rows) * (cellSize.y + spacing) - spacing : 0);
}

void GridLayoutGroup::SetChildrenAlongAxis(int axis) const {
    auto* self = RectTransform::Of(GetTransform());
    if (!self) return;
    Scratch<RectTransform*> scratch;
    const std::vector<RectTransform*>& children = *scratch;
    CollectLayoutChildren(*scratch);
    const int n = static_cast<int>(children.size());
    // Leaves before the grid arithmetic when there is nothing to place.
    if (n == 0) return;
    const int columns = Columns(n);
    const int rows = (n + columns - 1) / columns;
    const int a = static_cast<int>(childAlignment);
    const float alignment = axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
    const float size = axis == 0 ? self->GetRect().width : self->GetRect().height;
    const float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
    const float leading = axis == 0 ? padding.left : padding.top;
    const float cell = axis == 0 ? cellSize.x : cellSize.y;
    const int count = axis == 0 ? columns : rows;
    const float used = static_cast<float>(count) * (cell + spacing) - spacing;
    // A grid larger than the rect makes the leftover negative, so a centred one overflows both
    // sides equally: 300 used in 200 without padding starts at -50.
    const float start = leading + (size - pad - used) * alignment;
    for (int i = 0; i < n; ++i) {
        // In 3 columns, child 5 lands in column 5 % 3 = 2 and row 5 / 3 = 1, both counted from 0.
        const int index = axis == 0 ? i % columns : i / columns;
        SetChildAlongAxis(children[static_cast<size_t>(i)], axis, start + static_cast<float>(index) * (cell + spacing), cell);
    }
}

// Each of these three calls works out all the sizes and keeps one, so code that needs several
// along an axis should use ElementSizes.
float LayoutUtility::GetMinSize(RectTransform* rect, int axis) { return ElementSizes(rect, axis).min; }

float LayoutUtility::GetPreferredSize(RectTransform* rect, int axis) { return ElementSizes(rect, axis).preferred; }

float LayoutUtility::GetFlexibleSize(RectTransform* rect, int axis) { return ElementSizes(rect, axis).flexible; }

namespace {
// What one element applies along an axis: its own fitter, then its group on its children.
// False when the element is switched off (nothing below it is laid out either).
bool ApplyAt(RectTransform* rt, int axis) {
    GameObject* o = rt->GetGameObject();
    if (!o->ActiveInHierarchy() || o->IsDestroyed()) return false;
    // The fitter goes first so that the group below places its children in the fitted rect.
    if (ContentSizeFitter* f = Active<ContentSizeFitter>(o)) {
        FitMode mode = axis == 0 ? f->horizontalFit : f->verticalFit;
        const float before = Axis(rt->sizeDelta, axis);
        if (mode == FitMode::MinSize) rt->SetSizeWithCurrentAnchors(axis, LayoutUtility::GetMinSize(rt, axis));
        if (mode == FitMode::PreferredSize) rt->SetSizeWithCurrentAnchors(axis, LayoutUtility::GetPreferredSize(rt, axis));
        // The fitter's size is not written through SetSizeAxis, so its change is counted here by
        // comparing the value before and after.
        if (std::bit_cast<uint32_t>(before) != std::bit_cast<uint32_t>(Axis(rt->sizeDelta, axis))) ++g_sizeChanges;
    }
    if (LayoutGroup* g = Active<LayoutGroup>(o)) g->SetChildrenAlongAxis(axis);
    return true;
}

void ApplyAxis(RectTransform* rt, int axis) {
    // Parents are applied before children, because a group sets the rects that its children's own
    // groups then divide up.
    if (!ApplyAt(rt, axis)) return;
    // A child without a RectTransform ends the walk on its branch, including any rects further
    // down.
    for (Transform* child : rt->Children())
        if (RectTransform* c = RectTransform::Of(child)) ApplyAxis(c, axis);
}
}  // namespace

uint64_t LayoutRebuilder::SizeChanges() { return g_sizeChanges; }

void LayoutRebuilder::RebuildTree(RectTransform* root) {
    if (!root) return;
    ApplyAxis(root, 0);
    ApplyAxis(root, 1);
}

void LayoutRebuilder::RebuildNodes(const std::vector<RectTransform*>& nodes) {
    // The axis loop is the outer one so that every width is set before any height. ApplyAt's
    // answer is not needed: a node under an inactive object fails its own ActiveInHierarchy test.
    for (int axis = 0; axis < 2; ++axis)
        for (RectTransform* rt : nodes) ApplyAt(rt, axis);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
    if (!root) return;
    RebuildTree(root);
    root->SyncPlacement(true);
}

}  // namespace engine
