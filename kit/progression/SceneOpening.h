#pragma once
// The one place progression opens a scene. It loads the scene directly for now; once the kit's
// scene manager stands, this is where level loads go through its active transition.

namespace NorvoKit {

// Asks for the scene at `buildIndex` to replace the current one (the switch happens at the end of
// the frame, or later once a transition runs).
void OpenSceneByBuildIndex(int buildIndex);

}  // namespace NorvoKit
