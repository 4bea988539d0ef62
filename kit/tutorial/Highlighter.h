#pragma once
// Highlighter: the tutorial's screen service that darkens the screen behind a dark backdrop and
// lifts chosen interface objects above it, so the player sees (and can only touch) what a step
// points out; it also shows a pointing hand and a full-screen input blocker. Backdrop, hand and
// blocker are panel-package elements shown and hidden with their animations, each on its own
// canvas: the backdrop and blocker at highlightLayerOrder, lifted objects one above, the hand
// two above.
//
// Lifting gives an object a canvas of its own that overrides sorting, with its raycaster on, so
// it draws above the backdrop and stays touchable. An object that already has a canvas keeps it:
// its sorting and raycaster settings are lifted and put back afterwards. Dropping an object
// removes exactly what lifting added and nothing the object had before.
//
// One per scene that runs tutorials: Instance is the first live one.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"

namespace engine {
class Canvas;
class UIElement;
}  // namespace engine

namespace QCasualGameKit {

class Highlighter : public engine::Component {
public:
    static engine::Handle<Highlighter> Instance;

    int highlightLayerOrder = 0;
    engine::Handle<engine::UIElement> bgUIE;
    engine::Handle<engine::Canvas> bgCanvas;
    engine::Handle<engine::UIElement> pointingHandUIE;
    engine::Handle<engine::Canvas> pointingCanvas;
    engine::Handle<engine::UIElement> blockerUIE;
    engine::Handle<engine::Canvas> blockerCanvas;
    std::vector<engine::Handle<engine::GameObject>> highlightedUIObjects;
    float bgHidingDuration = 0;  // the backdrop's total hide time, seconds

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Lifts the objects above the backdrop at the end of this frame and shows the backdrop.
    void HighlightUIObjects(const std::vector<engine::Handle<engine::GameObject>>& gos);
    // Hides the backdrop and drops every lifted object back at once.
    void Dehighlight();
    // Drops every lifted object back without touching the backdrop.
    void ClearHighlightedList();
    // Shows the hand at the target's position, turned zRotationDegree about the view axis.
    void ShowHand(engine::GameObject* targetObject, float zRotationDegree);
    void ShowHand(engine::Vector3 pos, float zRotationDegree);
    void HideHand();
    void ShowBlocker();
    void HideBlocker();

private:
    // What lifting did to one object, so dropping undoes exactly that.
    struct Lift {
        engine::Handle<engine::GameObject> object;
        engine::Handle<engine::Canvas> addedCanvas;  // set when lifting added the canvas
        engine::Handle<engine::Canvas> ownCanvas;    // set when the object had a canvas before
        bool overrideSorting = false;
        int sortingOrder = 0;
        bool raycasterEnabled = true;
    };
    engine::Routine Highlighting(std::vector<engine::Handle<engine::GameObject>> gos);
    void LiftObject(engine::GameObject* o);
    void DropAll();
    std::vector<Lift> lifts_;
};

}  // namespace QCasualGameKit
