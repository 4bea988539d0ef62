#pragma once
// MaterialColors: the colours of a renderer's materials on a scene object: a base colour per
// material and named colour properties ("_OverlayColor" for the hit flash, "_OverlayColor2"
// for the freeze tint), each renderer its own copy. When it sits beside a ShapeRenderer the
// world drawer shows the shape's colour times material 0's base colour, then blends in
// "_OverlayColor" and "_OverlayColor2" by their alpha.
//   {"type": "Engine.MaterialColors", "materials": [{"baseColor": [1,1,1,1],
//    "colors": {"_OverlayColor": [1,0,0,0]}}]}

#include "engine/core/Component.h"
#include "engine/fx/RendererColors.h"

namespace engine {

class MaterialColors : public Component {
public:
    RendererColors materials;

    static constexpr int kOverlayColor = RendererColors::PropertyToId("_OverlayColor");
    static constexpr int kOverlayColor2 = RendererColors::PropertyToId("_OverlayColor2");

    // The colour a shape of colour `shapeColor` shows with these materials.
    Color Apply(Color shapeColor) const;
};

}  // namespace engine
