#pragma once
// SceneLoader: a scene switch designers wire to a button: by the scene's name in the build list,
// or by a scene file outside it (the developer menu's demo scenes).

#include <string>

#include "engine/core/Component.h"

namespace engine {

class SceneLoader : public Component {
public:
    // A scene of the build list by name ("Home").
    void LoadScene(std::string name);
    // A scene file by name under data/scenes ("TutorialDemo" opens scenes/TutorialDemo.scene.json).
    void LoadSceneFile(std::string name);
};

}  // namespace engine
