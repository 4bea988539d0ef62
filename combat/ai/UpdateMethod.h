#pragma once
// When an AI behaviour or condition is ticked by the state machine.

namespace NorvoKit::AI {

enum class UpdateMethod {
    PerFrame = 0,        // every frame
    PerPhysicsStep = 1,  // every physics step
    Both = 2,            // both
    None = 3,            // never: the piece works from events
};

}  // namespace NorvoKit::AI
