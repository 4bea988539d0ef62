#pragma once
// LayoutElement: overrides the sizes a layout group reads from an element. Each of min,
// preferred and flexible per axis is used when 0 or more and ignored when negative (the
// element's own content decides: a text's measured size, a sprite's size, a nested group's
// total). ignoreLayout takes the element out of its parent group altogether, so it keeps the
// rect it was given.

#include "engine/core/Component.h"

namespace engine {

class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    float minWidth = -1;
    float minHeight = -1;
    float preferredWidth = -1;
    float preferredHeight = -1;
    float flexibleWidth = -1;
    float flexibleHeight = -1;
};

}  // namespace engine
