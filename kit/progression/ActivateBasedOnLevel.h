#pragma once
// ActivateBasedOnLevel: switches scene objects on for the level being played, such as a tutorial
// hint that only level 1 shows. Targets of other levels are left as they are (never switched off).

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace NorvoKit {

class ActivateBasedOnLevel : public engine::Component {
public:
    struct Data {
        int levelNumber = 0;
        engine::Handle<engine::GameObject> target;
    };
    std::vector<Data> activationElements;

    // Switches on every target listed for the opened level number.
    void Awake() override;
};

}  // namespace NorvoKit
