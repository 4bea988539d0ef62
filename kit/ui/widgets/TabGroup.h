#pragma once
// TabGroup and TabButton: a row of tab buttons that show one panel at a time. The active tab's
// button is not interactable (it is already open); pressing another tab hides the open panel
// with its animation and shows the new one. Closing and opening are announced in that order.

#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/KitEvents.h"

namespace QUtilities {

// A tab's button: a toolkit button whose click the group listens to.
class TabButton : public engine::Button {
public:
    void OnPointerClick(const engine::PointerEventData& e) override { engine::Button::OnPointerClick(e); }
};

class TabGroup : public engine::Component {
public:
    // One tab: its panel and its button.
    struct Tab {
        engine::Handle<engine::UIElement> tabUIE;
        engine::Handle<TabButton> tabButton;
    };

    std::vector<Tab> tabs;
    // The tab open at start; below 0 keeps ActiveTabIndex as it was.
    int defaultTabIndex = 0;
    NorvoKit::IntEvent OnTabOpened;
    NorvoKit::IntEvent OnTabClosed;
    int ActiveTabIndex = 0;

    // Sets every panel at once for the active tab and wires the tab buttons.
    void Start() override;
    // Switches tabs with the panels' animations; nothing when the tab is already open.
    void OpenTab(int tabIndex);
    // The same with the panels shown and hidden at once.
    void OpenTabImmediate(int tabIndex);

private:
    void Switch(int tabIndex, bool immediate);
    bool IsValid(int tabIndex) const { return tabIndex >= 0 && tabIndex < static_cast<int>(tabs.size()); }
};

}  // namespace QUtilities
