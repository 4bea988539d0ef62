#pragma once
// UiShape (registered as UI.Shape): an element of the interface drawn from the renderer's shapes
// instead of a sprite, tinted by its colour: a filled disc or a ring of a given thickness, centred
// in its rect with the radius of half the rect's smaller side (after scale), or an arrow filling
// its rect and pointing to the rect's top edge (its head the upper half, its shaft the middle
// third of the lower half), turned with the rect. Loading spinners, dials, bullets, joysticks and
// the tutorial's pointer use it where the game has no art. It is hit by pointers over its whole
// rect, like any graphic.

#include "engine/present/DrawList.h"
#include "engine/ui/Graphic.h"

namespace engine {

class RectTransform;

enum class UiShapeKind { Disc = 0, Ring = 1, Arrow = 2 };

class UiShape : public Graphic {
public:
    UiShapeKind shape = UiShapeKind::Disc;
    float thickness = 4;  // canvas units: a ring's width, an arrow's dark outline (0: none)

    void AppendDraw(DrawList& list, float groupAlpha) override;

private:
    void AppendArrow(DrawList& list, RectTransform& rt, Rect r, Color c) const;
};

}  // namespace engine
