/*
 * Enabling the component or calling RefreshLayout queues a routine that measures the group one
 * frame later and writes the total to the background along one axis. Awake caches the rect and the
 * axis that Fit works with, and refreshIE holds the waiting routine so that a new request can
 * replace it.
 */
#include "kit/ui/widgets/LayoutGroupBGFitter.h"

#include "engine/data/Registry.h"

ENGINE_REGISTER(LayoutGroupBGFitter) {
    type.Name("LayoutGroupBGFitter")
        .Base<engine::Component>()
        .Field("layoutGroup", &LayoutGroupBGFitter::layoutGroup, "a horizontal or vertical layout group")
        .Method("RefreshLayout", &LayoutGroupBGFitter::RefreshLayout)
        .Method("Fit_TEST", &LayoutGroupBGFitter::Fit_TEST);
}

void LayoutGroupBGFitter::Awake() {
    rectTransform = dynamic_cast<engine::RectTransform*>(GetTransform());
    // Anything but a horizontal group, an unset one included, counts as vertical.
    isHorizontal = dynamic_cast<engine::HorizontalLayoutGroup*>(layoutGroup.Get()) != nullptr;
}

void LayoutGroupBGFitter::OnEnable() { RefreshLayout(); }

void LayoutGroupBGFitter::RefreshLayout() {
    if (refreshIE.IsValid()) StopRoutine(refreshIE);
    refreshIE = {};
    // An inactive component queues nothing; OnEnable asks again when it comes back.
    if (IsActiveAndEnabled()) refreshIE = StartRoutine(RefreshNextFrame());
}

void LayoutGroupBGFitter::Fit_TEST() {
    Awake();
    Fit();
}

engine::Routine LayoutGroupBGFitter::RefreshNextFrame() {
    co_await engine::NextFrame{};
    // Cleared once the wait is over, so a later refresh does not try to stop a routine that is
    // already finishing.
    refreshIE = {};
    Fit();
}

void LayoutGroupBGFitter::Fit() {
    engine::LayoutGroup* group = layoutGroup.Get();
    engine::RectTransform* rt = rectTransform.Get();
    if (!group || !rt) return;
    // Axis 0 sets the width and axis 1 the height.
    const int axis = isHorizontal ? 0 : 1;
    float size = isHorizontal ? group->padding.left + group->padding.right : group->padding.top + group->padding.bottom;
    engine::Transform* parent = group->GetTransform();
    for (size_t i = 0; i < parent->ChildCount(); ++i) {
        engine::Transform* child = parent->GetChild(i);
        if (!child->GetGameObject()->ActiveInHierarchy()) continue;
        auto* crt = dynamic_cast<engine::RectTransform*>(child);
        if (!crt) continue;
        size += isHorizontal ? crt->Width() : crt->Height();
        // With padding 10 + 10, spacing 5 and three active children 100 wide, the size is 20 + 300
        // + 2 * 5 = 330.
        if (i != 0) size += group->spacing;
    }
    rt->SetSizeWithCurrentAnchors(axis, size);
}
