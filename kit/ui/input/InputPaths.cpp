/*
 * Builds a path by climbing from the object to its root and putting each parent's name in front;
 * null gives an empty string.
 */
#include "kit/ui/input/InputPaths.h"

#include "engine/core/GameObject.h"

namespace NorvoKit {

std::string InputPaths::ObjectPath(const engine::GameObject* object) {
    if (!object) return {};
    std::string path;
    for (const engine::Transform* t = object->GetTransform(); t; t = t->Parent()) {
        const std::string& name = t->GetGameObject()->Name();
        path = path.empty() ? name : name + "/" + path;
    }
    return path;
}

}  // namespace NorvoKit
