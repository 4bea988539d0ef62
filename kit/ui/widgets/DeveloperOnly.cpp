/*
 * Checks the build type once, in Awake, and deactivates the whole object, not just this component.
 */
#include "kit/ui/widgets/DeveloperOnly.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"

namespace NorvoKit {

void DeveloperOnly::Awake() {
    if (!engine::Application::IsDebugBuild()) GetGameObject()->SetActive(false);
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::DeveloperOnly) { type.Name("NorvoKit.DeveloperOnly").Base<engine::Component>(); }
