#pragma once
// ContentSizeFitter: sizes its own rect to its content along each axis: its minimum or its
// preferred size (a text's measured size, or the total of a layout group's children), applied
// whenever the layout is rebuilt.

#include "engine/core/Component.h"

namespace engine {

enum class FitMode { Unconstrained, MinSize, PreferredSize };

class ContentSizeFitter : public Component {
public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
};

}  // namespace engine
