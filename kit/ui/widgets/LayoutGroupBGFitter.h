#pragma once
// LayoutGroupBGFitter: sizes a background rect to the content of a horizontal or vertical
// layout group (quest slots): along the group's axis the padding of both ends, every child
// active in the scene and the spacing before each of them except the first child. The fit runs
// one frame after it is asked for, once the layout has settled. Note: a first child that is off
// still takes away a spacing, so the background then has one spacing more than the group uses.

#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

class LayoutGroupBGFitter : public engine::Component {
public:
    engine::Handle<engine::LayoutGroup> layoutGroup;
    engine::Handle<engine::RectTransform> rectTransform;
    bool isHorizontal = false;
    engine::RoutineHandle refreshIE;

    void Awake() override;
    void OnEnable() override;
    // Fits one frame later; a refresh already waiting is replaced.
    void RefreshLayout();
    // Sets up again and fits at once.
    void Fit_TEST();

private:
    void Fit();
    engine::Routine RefreshNextFrame();
};
