#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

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
    if (std::bit_cast<uint32_t>(field) != std::bit_cast<uint32_t>(value)) ++g_sizeChanges;
    field = value;
}

// Places a child `inset` from the group's left (x) or top (y) edge; `size` < 0 keeps its size.
void SetChildAlongAxis(RectTransform* child, int axis, float inset, float size) {
    bool fromTop = axis == 1;
    SetSizeAxis(child->anchorMin, axis, fromTop ? 1.0f : 0.0f);
    SetSizeAxis(child->anchorMax, axis, fromTop ? 1.0f : 0.0f);
    if (size >= 0) SetSizeAxis(child->sizeDelta, axis, size);
    float s = Axis(child->sizeDelta, axis);
    float p = Axis(child->pivot, axis);
    SetAxis(child->anchoredPosition, axis, fromTop ? -inset - s * (1 - p) : inset + s * p);
}

void ChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand, float& min, float& preferred,
                float& flexible) {
    if (!controlSize) {
        min = Axis(child->sizeDelta, axis);
        preferred = min;
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    if (forceExpand) flexible = std::max(flexible, 1.0f);
}

}  // namespace

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    Transform* t = GetTransform();
    if (!t) return out;
    for (Transform* child : t->Children()) {
        RectTransform* rt = RectTransform::Of(child);
        GameObject* o = child->GetGameObject();
        if (!rt || !o->ActiveInHierarchy() || o->IsDestroyed()) continue;
        if (LayoutElement* e = Active<LayoutElement>(o); e && e->ignoreLayout) continue;
        out.push_back(rt);
    }
    return out;
}

void LayoutGroup::CalculateSizes(int axis, float& totalMin, float& totalPreferred, float& totalFlexible) const {
    float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    bool across = IsVertical() != (axis == 1);  // children side by side on the other axis
    totalMin = pad;
    totalPreferred = pad;
    totalFlexible = 0;
    auto children = LayoutChildren();
    for (RectTransform* child : children) {
        float min, pref, flex;
        ChildSizes(child, axis, control, expand, min, pref, flex);
        if (across) {
            totalMin = std::max(totalMin, min + pad);
            totalPreferred = std::max(totalPreferred, pref + pad);
            totalFlexible = std::max(totalFlexible, flex);
        } else {
            totalMin += min + spacing;
            totalPreferred += pref + spacing;
            totalFlexible += flex;
        }
    }
    if (!across && !children.empty()) {
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
}

void LayoutGroup::SetChildrenAlongAxis(int axis) const {
    auto* self = dynamic_cast<RectTransform*>(GetTransform());
    if (!self) return;
    float size = axis == 0 ? self->GetRect().width : self->GetRect().height;
    float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
    float leading = axis == 0 ? padding.left : padding.top;
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    int a = static_cast<int>(childAlignment);
    float alignment = axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
    bool across = IsVertical() != (axis == 1);
    auto startOffset = [&](float required) { return leading + (size - (required + pad)) * alignment; };
    auto children = LayoutChildren();
    if (across) {
        float inner = size - pad;
        for (RectTransform* child : children) {
            float min, pref, flex;
            ChildSizes(child, axis, control, expand, min, pref, flex);
            float required = std::clamp(inner, min, std::max(min, flex > 0 ? size : pref));
            float start = startOffset(required);
            if (control) SetChildAlongAxis(child, axis, start, required);
            else SetChildAlongAxis(child, axis, start + (required - Axis(child->sizeDelta, axis)) * alignment, -1);
        }
        return;
    }
    float totalMin, totalPreferred, totalFlexible;
    CalculateSizes(axis, totalMin, totalPreferred, totalFlexible);
    float pos = leading;
    float flexMultiplier = 0;
    float surplus = size - totalPreferred;
    if (surplus > 0) {
        if (totalFlexible == 0) pos = startOffset(totalPreferred - pad);
        else flexMultiplier = surplus / totalFlexible;
    }
    float lerp = 0;
    if (totalMin != totalPreferred) lerp = std::clamp((size - totalMin) / (totalPreferred - totalMin), 0.0f, 1.0f);
    for (RectTransform* child : children) {
        float min, pref, flex;
        ChildSizes(child, axis, control, expand, min, pref, flex);
        float childSize = min + (pref - min) * lerp + flex * flexMultiplier;
        if (control) SetChildAlongAxis(child, axis, pos, childSize);
        else SetChildAlongAxis(child, axis, pos + (childSize - Axis(child->sizeDelta, axis)) * alignment, -1);
        pos += childSize + spacing;
    }
}

int GridLayoutGroup::Columns(int children) const {
    int columns = std::max(children, 1);
    if (auto* self = dynamic_cast<RectTransform*>(GetTransform())) {
        const float inner = self->GetRect().width - padding.left - padding.right;
        const float step = cellSize.x + spacing;
        // Cells that fit: n cells take n * cell + (n - 1) * spacing.
        const int fit = step > 0 ? static_cast<int>(std::floor((inner + spacing) / step + 1e-4f)) : columns;
        columns = std::min(columns, std::max(fit, 1));
    }
    if (constraintCount > 0) columns = std::min(columns, constraintCount);
    return columns;
}

void GridLayoutGroup::CalculateSizes(int axis, float& min, float& preferred, float& flexible) const {
    const int n = static_cast<int>(LayoutChildren().size());
    flexible = 0;
    if (axis == 0) {
        const float pad = padding.left + padding.right;
        const int row = constraintCount > 0 ? std::min(n, constraintCount) : n;
        min = pad + (n > 0 ? cellSize.x : 0);
        preferred = std::max(min, pad + (row > 0 ? static_cast<float>(row) * (cellSize.x + spacing) - spacing : 0));
        return;
    }
    const float pad = padding.top + padding.bottom;
    const int columns = Columns(n);
    const int rows = n > 0 ? (n + columns - 1) / columns : 0;
    min = preferred = pad + (rows > 0 ? static_cast<float>(rows) * (cellSize.y + spacing) - spacing : 0);
}

void GridLayoutGroup::SetChildrenAlongAxis(int axis) const {
    auto* self = dynamic_cast<RectTransform*>(GetTransform());
    if (!self) return;
    const auto children = LayoutChildren();
    const int n = static_cast<int>(children.size());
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
    const float start = leading + (size - pad - used) * alignment;
    for (int i = 0; i < n; ++i) {
        const int index = axis == 0 ? i % columns : i / columns;
        SetChildAlongAxis(children[static_cast<size_t>(i)], axis, start + static_cast<float>(index) * (cell + spacing), cell);
    }
}

float LayoutUtility::GetMinSize(RectTransform* rect, int axis) {
    GameObject* o = rect->GetGameObject();
    if (LayoutElement* e = Active<LayoutElement>(o)) {
        float v = axis == 0 ? e->minWidth : e->minHeight;
        if (v >= 0) return v;
    }
    if (LayoutGroup* g = Active<LayoutGroup>(o)) {
        float min, pref, flex;
        g->CalculateSizes(axis, min, pref, flex);
        return min;
    }
    return 0;
}

float LayoutUtility::GetPreferredSize(RectTransform* rect, int axis) {
    GameObject* o = rect->GetGameObject();
    float min = GetMinSize(rect, axis);
    if (LayoutElement* e = Active<LayoutElement>(o)) {
        float v = axis == 0 ? e->preferredWidth : e->preferredHeight;
        if (v >= 0) return std::max(min, v);
    }
    if (LayoutGroup* g = Active<LayoutGroup>(o)) {
        float gmin, pref, flex;
        g->CalculateSizes(axis, gmin, pref, flex);
        return std::max(min, pref);
    }
    float best = 0;
    const auto& components = o->Components();
    if (MayHold<Graphic>(o))
        for (size_t i = 1; i < components.size(); ++i)  // past the Transform
            if (auto* g = UiCast<Graphic>(components[i].get()); g && g->Enabled() && !g->IsDestroyed())
                best = std::max(best, g->PreferredSize(axis));
    return std::max(min, best);
}

float LayoutUtility::GetFlexibleSize(RectTransform* rect, int axis) {
    GameObject* o = rect->GetGameObject();
    if (LayoutElement* e = Active<LayoutElement>(o)) {
        float v = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
        if (v >= 0) return v;
    }
    if (LayoutGroup* g = Active<LayoutGroup>(o)) {
        float min, pref, flex;
        g->CalculateSizes(axis, min, pref, flex);
        return flex;
    }
    return 0;
}

namespace {
// What one element applies along an axis: its own fitter, then its group on its children.
// False when the element is switched off (nothing below it is laid out either).
bool ApplyAt(RectTransform* rt, int axis) {
    GameObject* o = rt->GetGameObject();
    if (!o->ActiveInHierarchy() || o->IsDestroyed()) return false;
    if (ContentSizeFitter* f = Active<ContentSizeFitter>(o)) {
        FitMode mode = axis == 0 ? f->horizontalFit : f->verticalFit;
        const float before = Axis(rt->sizeDelta, axis);
        if (mode == FitMode::MinSize) rt->SetSizeWithCurrentAnchors(axis, LayoutUtility::GetMinSize(rt, axis));
        if (mode == FitMode::PreferredSize) rt->SetSizeWithCurrentAnchors(axis, LayoutUtility::GetPreferredSize(rt, axis));
        if (std::bit_cast<uint32_t>(before) != std::bit_cast<uint32_t>(Axis(rt->sizeDelta, axis))) ++g_sizeChanges;
    }
    if (LayoutGroup* g = Active<LayoutGroup>(o)) g->SetChildrenAlongAxis(axis);
    return true;
}

void ApplyAxis(RectTransform* rt, int axis) {
    if (!ApplyAt(rt, axis)) return;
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
    for (int axis = 0; axis < 2; ++axis)
        for (RectTransform* rt : nodes) ApplyAt(rt, axis);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
    if (!root) return;
    RebuildTree(root);
    root->SyncPlacement(true);
}

}  // namespace engine
