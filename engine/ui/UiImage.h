#pragma once
// UiImage (registered as UI.Image; the name Image is the presenter's pixel buffer): a sprite by name (or a plain filled box when it has none) stretched over its rect and
// tinted by its colour. A filled image shows only part of itself: a horizontal or vertical
// strip from one edge, or a radial pie from a corner (90 degrees), an edge (180) or the centre
// (360), growing clockwise or counter-clockwise with fillAmount 0..1 (cooldown dials, timers,
// health bars). preserveAspect fits a simple image's sprite inside the rect without stretching.
// A sprite name that is not in the sprite library logs one warning naming it and draws the
// renderer's placeholder.

#include <string>
#include <vector>

#include "engine/present/DrawList.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class ImageType { Simple, Filled };
// Origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial90 0 bottom-left,
// 1 top-left, 2 top-right, 3 bottom-right; Radial180 and Radial360 0 bottom, 1 left, 2 top,
// 3 right.
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class UiImage : public Graphic {
public:
    std::string sprite;  // name in the sprite library; empty draws a filled box
    ImageType imageType = ImageType::Simple;  // "imageType" in data ("type" names the component)
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    void AppendDraw(DrawList& list, float groupAlpha) override;
    // The sprite's size in pixels when it has one.
    float PreferredSize(int axis) override;

    // The visible part of a radial fill as a polygon in the rect's space: the pie centre first,
    // then the boundary points in fill order. Empty when nothing shows.
    static std::vector<Vector2> RadialFillPolygon(const Rect& rect, FillMethod method, int origin,
                                                  bool clockwise, float amount);
};

}  // namespace engine
