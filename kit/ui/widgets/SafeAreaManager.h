#pragma once
// SafeAreaManager: fits chosen rects of a canvas to the screen's safe area (the part a notch or
// rounded corners leave free), once, when the canvas is created. The notch faking fields are
// editor aids and are not read by the game.

#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace QUtilities {

class SafeAreaManager : public engine::Component {
public:
    std::vector<engine::Handle<engine::RectTransform>> safeAreaTransforms;
    bool fakeNotchInEditor = false;
    float fakeNotchSize = 0.05f;
    engine::Handle<engine::Canvas> canvas;

    void Awake() override;
};

}  // namespace QUtilities
