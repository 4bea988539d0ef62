#pragma once
// GuideBox: the tutorial's text box, shown at one of several authored places on the screen with
// the guide text a step gives. One per scene that runs tutorials: Instance is the first live one.
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class RectTransform;
class Text;
class UIElement;
}  // namespace engine

namespace QCasualGameKit {

class GuideBox : public engine::Component {
public:
    static engine::Handle<GuideBox> Instance;

    engine::Handle<engine::UIElement> boxUIE;
    engine::Handle<engine::Text> guideTXT;
    std::vector<engine::Handle<engine::RectTransform>> positions;

    void Awake() override;
    void OnDestroy() override;

    // Places the box at positions[positionIndex] (kept where it is for an index out of range),
    // sets the text and shows the box.
    void ShowGuide(const std::string& guide, int positionIndex);
    // Hides the box with its animation.
    void HideGuide();
};

}  // namespace QCasualGameKit
