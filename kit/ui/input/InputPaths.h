#pragma once
// InputPaths: the scene path of an object ("HUD/Joystick"), for messages that name the object a
// designer has to fix.
#include <string>

namespace engine {
class GameObject;
}

namespace NorvoKit {

class InputPaths {
public:
    static std::string ObjectPath(const engine::GameObject* object);
};

}  // namespace NorvoKit
