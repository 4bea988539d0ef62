/*
 * Keeps panels, buttons and ActiveTabIndex in step: Start puts them all into the state of the
 * active tab, and from then on button clicks and outside calls pass through Switch, which touches
 * just the old and the new tab.
 */
#include "kit/ui/widgets/TabGroup.h"

#include "engine/data/Registry.h"

namespace QUtilities {

ENGINE_REGISTER(QUtilities::TabButton) {
    type.Name("QUtilities.TabButton").Base<engine::Button>();
}

ENGINE_REGISTER(QUtilities::TabGroup::Tab) {
    type.Name("QUtilities.TabGroup.Tab")
        .Field("tabUIE", &TabGroup::Tab::tabUIE, "the tab's panel")
        .Field("tabButton", &TabGroup::Tab::tabButton, "the button that opens it");
}

ENGINE_REGISTER(QUtilities::TabGroup) {
    type.Name("QUtilities.TabGroup")
        .Base<engine::Component>()
        .Field("tabs", &TabGroup::tabs)
        .Field("defaultTabIndex", &TabGroup::defaultTabIndex, "the tab open at start; below 0 keeps the active index")
        .Event("OnTabOpened", &TabGroup::OnTabOpened)
        .Event("OnTabClosed", &TabGroup::OnTabClosed)
        .Method("OpenTab", &TabGroup::OpenTab)
        .Method("OpenTabImmediate", &TabGroup::OpenTabImmediate);
}

void TabGroup::Start() {
    if (defaultTabIndex >= 0) ActiveTabIndex = defaultTabIndex;
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
        const bool active = i == ActiveTabIndex;
        if (engine::UIElement* panel = tabs[i].tabUIE.Get()) {
            if (active) panel->ShowImmediately();
            else panel->HideImmediately();
        }
        if (TabButton* button = tabs[i].tabButton.Get()) {
            button->SetInteractable(!active);
            // The click holds a handle instead of a bare pointer, so a click after the group is
            // gone finds null and does nothing.
            engine::Handle<TabGroup> self(this);
            button->onClick.AddListener([self, i] {
                if (TabGroup* group = self.Get()) group->OpenTab(i);
            });
        }
    }
}

void TabGroup::OpenTab(int tabIndex) { Switch(tabIndex, false); }

void TabGroup::OpenTabImmediate(int tabIndex) { Switch(tabIndex, true); }

void TabGroup::Switch(int tabIndex, bool immediate) {
    if (tabIndex == ActiveTabIndex) return;
    const int old = ActiveTabIndex;
    if (IsValid(old)) {
        if (engine::UIElement* panel = tabs[old].tabUIE.Get()) panel->Hide(immediate);
        if (TabButton* button = tabs[old].tabButton.Get()) button->SetInteractable(true);
    }
    // Raised even when the old index named no tab.
    OnTabClosed.Invoke(old);
    // An index outside the list closes the open tab and opens none: with tab 2 open, OpenTab(-1)
    // hides panel 2, then announces -1 as opened.
    if (IsValid(tabIndex)) {
        if (engine::UIElement* panel = tabs[tabIndex].tabUIE.Get()) panel->Show(immediate);
        if (TabButton* button = tabs[tabIndex].tabButton.Get()) button->SetInteractable(false);
    }
    OnTabOpened.Invoke(tabIndex);
    // Stored after both events, so their listeners still read the old index here and get the new
    // one from OnTabOpened's argument.
    ActiveTabIndex = tabIndex;
}

}  // namespace QUtilities
