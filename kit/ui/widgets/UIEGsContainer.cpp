/*
 * Swaps the shown group by hiding the one at activeGroupIndex before showing the requested one.
 */
#include "kit/ui/widgets/UIEGsContainer.h"

#include "engine/data/Registry.h"

ENGINE_REGISTER(UIEGsContainer) {
    type.Name("UIEGsContainer")
        .Base<engine::Component>()
        .Field("groups", &UIEGsContainer::groups)
        .Field("activeGroupIndex", &UIEGsContainer::activeGroupIndex, "-1: none shown")
        .Method("ShowGroup", &UIEGsContainer::ShowGroup);
}

void UIEGsContainer::ShowGroup(int groupIndex) {
    auto at = [this](int i) -> engine::UIElementGroup* {
        return i >= 0 && i < static_cast<int>(groups.size()) ? groups[i].Get() : nullptr;
    };
    if (activeGroupIndex != -1)
        if (engine::UIElementGroup* g = at(activeGroupIndex)) g->HideAnimated();
    // Stored unchecked: -1 or an index outside the list hides the current group and shows none,
    // and the next call then has nothing to hide.
    activeGroupIndex = groupIndex;
    if (engine::UIElementGroup* g = at(groupIndex)) g->ShowAnimated();
}
