#pragma once
// ScreenOverlayLoading: the one full-screen busy panel of the game, alive for the whole process.
// It is shown while at least one caller holds a loader id and hidden when the last one goes; the
// priority number only decides which request is the active one.

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/InfluenceReceiver.h"

namespace NorvoKit {

class ScreenOverlayLoading : public engine::Component {
public:
    static InfluenceReceiver<int>& influenceReceiver();
    static engine::Handle<engine::UIElementGroup> myUIEG;

    // Launch hook (after the first scene): creates the overlay from "Utilities/ScreenOverlayLoading".
    static void Initialize();
    static void SetLoader(const std::string& controllerId, int priority);
    static void RemoveLoader(const std::string& controllerId);
    static void RemoveAllLoaders();
};

}  // namespace NorvoKit
