/*
 * Passes a build index straight to the engine's scene loading, with no transition in between.
 */
#include "kit/progression/SceneOpening.h"

#include "engine/scene/SceneManager.h"

namespace NorvoKit {

void OpenSceneByBuildIndex(int buildIndex) { engine::SceneManager::LoadScene(buildIndex); }

}  // namespace NorvoKit
