#pragma once
// Canvas: the root of a piece of the interface drawn over the world (a screen-space overlay).
// A root canvas covers the whole screen: its rect is the screen size divided by the scale
// factor and its scale is the scale factor, so canvas units map onto screen pixels. The scale
// factor is either constant or follows the screen against a reference resolution, matching the
// width, the height or a blend of both (0 = width, 1 = height, logarithmic in between).
// A canvas nested in another draws inline with its parent unless it overrides sorting, in which
// case it draws in its own slot by sortingOrder, as root canvases do (higher on top; equal
// orders keep hierarchy order). `raycasterEnabled` is the canvas's raycaster: switched off,
// pointers pass through its graphics.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace engine {

class Graphic;
class RectTransform;

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Component {
public:
    CanvasScaleMode scaleMode = CanvasScaleMode::ConstantPixelSize;
    float scaleFactor = 1;  // for ConstantPixelSize
    Vector2 referenceResolution{540, 960};  // for ScaleWithScreenSize, pixels
    float matchWidthOrHeight = 0;           // 0 width .. 1 height
    bool overrideSorting = false;
    int sortingOrder = 0;
    bool raycasterEnabled = true;

    void Awake() override;

    // The UI rect of this canvas (added if the object had a plain Transform).
    RectTransform* GetRectTransform() const;
    // True when no enabled canvas is above this one.
    bool IsRootCanvas() const;
    // The top-most enabled canvas of this one's chain (itself for a root).
    Canvas* RootCanvas() const;
    // The nearest enabled canvas above this one, or null.
    Canvas* ParentCanvas() const;
    // True when it draws in a slot of its own (a root, or nested with overrideSorting).
    bool SortsOnItsOwn() const { return IsRootCanvas() || overrideSorting; }
    // The sorting order it draws with: its own when it sorts on its own, else its parent's.
    int EffectiveSortingOrder() const;
    // Screen pixels per canvas unit (the root canvas's for nested ones).
    float ScaleFactor() const;

    // Run-time switches (also callable by name from data).
    void SetSortingOrder(int order) { sortingOrder = order; }
    void SetOverrideSorting(bool value) { overrideSorting = value; }
    void SetRaycasterEnabled(bool value) { raycasterEnabled = value; }

    // Places a root canvas's rect on the screen and syncs its tree (no-op for nested ones).
    void UpdatePlacement();

    // Active, enabled canvases in hierarchy order (pre-order over the scene roots).
    static std::vector<Canvas*> ActiveCanvases();
    // The canvases that draw in their own slot, in drawing order: sorting order, then hierarchy.
    static std::vector<Canvas*> DrawOrder();
    // DrawOrder as the latest UpdateAll found it: the same list until anything changes the
    // interface after that pass (a raycast right after one reads it).
    static const std::vector<Canvas*>& LastPassDrawOrder();
    // Every enabled graphic on an active object under a canvas, in drawing order (bottom first):
    // the canvases of DrawOrder in turn, each in pre-order without the nested canvases that
    // draw in their own slot.
    static std::vector<Graphic*> GraphicsInDrawOrder();
    // Places every root canvas, rebuilds their layouts and syncs every rect: call before
    // raycasting or drawing (the event system and the draw pass do).
    static void UpdateAll();
    // The passes of UpdateAll run so far (in any world).
    static uint64_t PassCount();
    // True when the latest pass's layout changed no anchor and no size (see LayoutRebuilder::
    // SizeChanges): another pass with nothing changed since would write nothing at all. (A
    // layout whose sizes have just changed may need further passes to settle: a group placing
    // children by sizes their own fitters change after it.)
    static bool LastPassSettled();
};

}  // namespace engine
