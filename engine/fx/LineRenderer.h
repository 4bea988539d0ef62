#pragma once
// LineRenderer: a polyline drawn as a ribbon from a scene object (the boss laser, a line
// telegraph, the crossbow string). Its points, widths and colours are the LineRendererData in
// `line`; with useWorldSpace off the points are in the object's local space and move with it.
//   {"type": "Engine.LineRenderer", "line": {"points": [[0,0,0],[0,0,5]], "startWidth": 0.2,
//    "endWidth": 0.1, "startColor": [1,0,0,1], "endColor": [1,1,0,1], "useWorldSpace": false}}
// The world drawer draws it while the component is enabled on an active object.

#include "engine/core/Component.h"
#include "engine/fx/LineRendererData.h"

namespace engine {

class LineRenderer : public Component {
public:
    LineRendererData line;

    // Point i in world space (through the object's transform when not in world space).
    Vector3 WorldPosition(int index) const;
};

}  // namespace engine
