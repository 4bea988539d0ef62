#pragma once
// DragMove: reads a finger dragged across the playfield (not starting on the interface) and
// reports each frame the movement since the last frame as a fraction of the screen, times the
// sensitivity. It only works while control is switched on.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Vector.h"

namespace NorvoKit {

class DragMove : public engine::Component {
public:
    using ValueChange = std::function<void(engine::Vector3 value)>;

    float sensitivity = 1;
    engine::Event<engine::Vector3> OnValueChange;
    bool isControlable = false;
    bool active = false;             // a drag is under way
    engine::Vector2 lastPointerPos;  // pixels
    engine::Vector2 screenSize;      // pixels, read when control is switched

    void Update() override;
    // Switches control on or off and reads the screen's size.
    void ChangeControlableState(bool on);
};

}  // namespace NorvoKit
