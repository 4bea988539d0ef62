#pragma once
// DeveloperOnly: put on a developer tool's object (a panel of test buttons on a game screen) so
// that it shows only in developer (Debug) builds; in other builds it switches its object off when
// it wakes.

#include "engine/core/Component.h"

namespace NorvoKit {

class DeveloperOnly : public engine::Component {
public:
    void Awake() override;
};

}  // namespace NorvoKit
