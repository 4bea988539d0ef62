#pragma once
// UIEGsContainer: several panel groups of which one is shown at a time (designer events pick
// which). Showing a group hides the one shown before, also when it is the same group, which then
// plays its hide and show again.

#include <vector>

#include "engine/ui/panels/UIElement.h"

class UIEGsContainer : public engine::Component {
public:
    std::vector<engine::Handle<engine::UIElementGroup>> groups;
    int activeGroupIndex = -1;  // -1: none

    void ShowGroup(int groupIndex);
};
