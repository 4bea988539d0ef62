/*
 * Forwards both calls to SceneManager, which queues the load for the end of a frame, and registers
 * them under their names so that data can refer to the component and its methods.
 */
#include "engine/scene/SceneLoader.h"

#include "engine/data/Registry.h"
#include "engine/scene/SceneManager.h"

namespace engine {

void SceneLoader::LoadScene(std::string name) { SceneManager::LoadScene(name); }

void SceneLoader::LoadSceneFile(std::string name) { SceneManager::LoadSceneFile("scenes/" + name + ".scene.json"); }

}  // namespace engine

ENGINE_REGISTER(engine::SceneLoader) {
    type.Name("Engine.SceneLoader")
        .Base<engine::Component>()
        .Method("LoadScene", &engine::SceneLoader::LoadScene)
        .Method("LoadSceneFile", &engine::SceneLoader::LoadSceneFile);
}
