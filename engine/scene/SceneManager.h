#pragma once
// Scenes by build index. The build list (data/build.json) maps indices to scene files: 0 the
// splash, 1 the home scene, then the levels. Loading a scene replaces the current one at the end
// of the frame (objects that survive loads stay); a background load reads the scene file, then
// the templates it places (two a frame, nested ones included) so activation finds them read, with
// its progress counting those steps up to 0.9; it holds there while activation is not allowed,
// then activates the scene.
//
// Scene file (data/scenes/Home.scene.json):
//     { "objects": [ { "name": "Camera", "components": [ ... ], "children": [ ... ] } ] }

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

struct Scene {
    std::string name;
    int buildIndex = -1;
    int id = 0;  // the world's id for the scene's objects
    bool IsValid() const { return id != 0; }
};

// A background scene load.
struct SceneLoad {
    int buildIndex = -1;
    float progress = 0;                // up to 0.9 as the file and its templates are read, 1 once active
    bool isDone = false;
    bool allowSceneActivation = true;  // false holds the load at 0.9
    Event<> completed;
};

class SceneManager {
public:
    // Reads data/build.json; false (with the reason logged) when it is missing or malformed.
    static bool LoadBuildList(const std::string& dataDir);
    static void SetBuildList(std::string dataDir, std::vector<std::string> scenePaths);
    static int SceneCountInBuildSettings();
    static std::string ScenePathByBuildIndex(int index);
    static int BuildIndexByName(std::string_view name);  // -1 when not in the build

    // Replaces the current scene at the end of this frame.
    static void LoadScene(int buildIndex);
    static void LoadScene(std::string_view name);
    static std::shared_ptr<SceneLoad> LoadSceneAsync(int buildIndex);
    static std::shared_ptr<SceneLoad> LoadSceneAsync(std::string_view name);
    // Loads at once (the app's first scene).
    static bool LoadSceneNow(int buildIndex);
    // Replaces the current scene with a scene file given by its path at the end of this frame.
    // A file of the build list keeps its build index; any other (demo and test scenes) gets -1.
    static void LoadSceneFile(std::string_view relativePath);
    // Loads a scene file given by its path at once (the app's --scene); build index as above.
    static bool LoadSceneFileNow(std::string_view relativePath);

    // Names the scene the launch is about to open (a path in the data folder; empty for build
    // index 0), so launch hooks that run before it loads see its name and build index. The next
    // immediate load ends the announcement.
    static void AnnounceFirstScene(std::string_view relativePath);
    // The loaded scene; before the first load, the announced one (id 0: none of its objects exist).
    static Scene GetActiveScene();
    static int ScenesLoaded();

    // Raised after a scene's objects are created and enabled.
    static Event<Scene> sceneLoaded;

    // Runs the frame's pending loads; called by the runtime at the end of each frame.
    static void ProcessPending();
    static void Reset();
};

}  // namespace engine
