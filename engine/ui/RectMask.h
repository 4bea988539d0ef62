#pragma once
// RectMask: clips what its descendants draw, and where they take clicks, to its own rect (the
// viewport of a scroll view). Masks inside masks clip to the overlap of their rects.

#include <optional>

#include "engine/core/Component.h"
#include "engine/present/DrawList.h"

namespace engine {

class Transform;

class RectMask : public Component {
public:
    // The screen rect that clips `element`, or none when no mask is above it.
    static std::optional<Rect> ClipFor(const Transform* element);
};

}  // namespace engine
