#pragma once
// UiShape (registered as UI.Shape): a round element of the interface drawn from the renderer's
// shapes instead of a sprite: a filled disc or a ring of a given thickness, centred in its rect
// with the radius of half the rect's smaller side (after scale), tinted by its colour. Loading
// spinners, dials and bullets use it where the game has no art. It is hit by pointers over its
// whole rect, like any graphic.

#include "engine/present/DrawList.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class UiShapeKind { Disc = 0, Ring = 1 };

class UiShape : public Graphic {
public:
    UiShapeKind shape = UiShapeKind::Disc;
    float thickness = 4;  // canvas units, rings only

    void AppendDraw(DrawList& list, float groupAlpha) override;
};

}  // namespace engine
