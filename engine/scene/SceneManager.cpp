/*
 * Keeps the build list, the active scene and the queue of requested loads in one process-wide
 * state, and swaps scenes in the current World. LoadScene, LoadSceneAsync and LoadSceneFile only
 * queue a request; ProcessPending, run by the frame loop after destroyed objects are flushed,
 * advances the queue and activates at most one scene per call. LoadSceneNow and LoadSceneFileNow
 * skip the queue and activate inside the call, as the launch does. The data folder and build list
 * must be set before scenes are loaded by index or name.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/data/JsonText.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

// One queued load. With both flags false it is a background load whose file is still to be read;
// with `read` set, `objects` holds the scene's nodes; with `failed` set, it waits only to be
// dropped.
struct Pending {
    // Shared with the caller of LoadSceneAsync, who may keep the handle after this entry has left
    // the queue.
    std::shared_ptr<SceneLoad> load;
    nlohmann::json objects;
    std::string file;
    bool read = false;
    bool failed = false;
    // A background load's templates, read ahead of activation a few a frame: the load's progress
    // counts the scene file and each of them.
    std::vector<std::string> templates;
    // Index of the next template to read; the templates are done when it reaches the list's size.
    size_t templatesRead = 0;
};

// Templates a background load reads per frame after the scene file.
constexpr size_t kTemplatesPerFrame = 2;

// Adds every template path named in a tree of object nodes that is not listed yet. Unsafe or
// missing paths are left out: activation reports them with the object they belong to.
void CollectTemplates(const nlohmann::json& node, std::vector<std::string>& out) {
    if (node.is_array()) {
        for (const auto& n : node) CollectTemplates(n, out);
        return;
    }
    if (!node.is_object()) return;
    if (auto t = node.find("template"); t != node.end() && t->is_string()) {
        const std::string path = t->get<std::string>();
        // Each path is listed once. That saves repeated reads and also ends the walk when
        // templates name each other in a circle.
        if (Resources::IsSafePath(path) && Resources::Exists(path) && std::find(out.begin(), out.end(), path) == out.end())
            out.push_back(path);
    }
    if (auto c = node.find("children"); c != node.end()) CollectTemplates(*c, out);
}

// The background load's progress: 0.9 once the file and every template are read.
void UpdateProgress(Pending& p) {
    // The scene file counts as one step. With three templates the progress is 0.225 after the file
    // (1 of 4), 0.675 after two templates (3 of 4) and 0.9 after the third.
    const size_t steps = 1 + p.templates.size();
    const size_t done = (p.read ? 1 : 0) + p.templatesRead;
    // Exactly 0.9 once everything is read: waiting loads compare against it.
    const float progress = done >= steps ? 0.9f : 0.9f * static_cast<float>(done) / static_cast<float>(steps);
    // Templates found inside templates raise the step count, which could move the bar back. With
    // four templates the file gives 0.18; if the first two then add twelve more, 3 of 17 would
    // give 0.16, so the larger value stays.
    p.load->progress = std::max(p.load->progress, progress);
}

struct State {
    std::string dataDir;
    std::vector<std::string> paths;
    Scene active;
    Scene announced;  // the first scene, reported before it loads (id 0)
    // Starts at 1 because id 0 belongs to the announced scene.
    int nextId = 1;
    int loaded = 0;
    std::vector<Pending> pending;
};

// The state is created on first use, so it does not depend on the order in which static objects of
// other files are initialized.
State& S() {
    static State s;
    return s;
}

// The longer ending is tried first: "scenes/Home.scene.json" becomes "Home", whereas ".json" first
// would leave "Home.scene".
std::string SceneName(const std::string& path) {
    std::string name = fs::path(path).filename().string();
    for (const char* ext : {".scene.json", ".json"}) {
        std::string e = ext;
        if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) return name.substr(0, name.size() - e.size());
    }
    return name;
}

bool ReadSceneFile(const std::string& rel, nlohmann::json& objects, std::string& file);

bool ReadScene(int index, nlohmann::json& objects, std::string& file) {
    return ReadSceneFile(SceneManager::ScenePathByBuildIndex(index), objects, file);
}

// `file` is set even when the read fails, but `objects` changes only on success. Problems are
// logged here, so callers just pass the result on.
bool ReadSceneFile(const std::string& rel, nlohmann::json& objects, std::string& file) {
    file = (fs::path(S().dataDir) / rel).generic_string();
    nlohmann::json j;
    std::string error;
    if (!ReadJsonFile(file, j, error)) {
        Log::Error("The scene file " + file + " " + error + ".");
        return false;
    }
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        Log::Error(file + ": a scene needs an \"objects\" array.");
        return false;
    }
    objects = std::move(j["objects"]);
    return true;
}

// Replaces the active scene with a new one built from `objects`; an index of -1 means a file
// outside the build list, named after the file itself. Without a current World it returns before
// changing anything.
void Activate(int index, const nlohmann::json& objects, const std::string& file) {
    World* world = World::Current();
    if (!world) return;
    bool first = !S().active.IsValid();
    if (!first) world->UnloadAllScenes();
    Scene scene;
    scene.name = SceneName(index >= 0 ? S().paths[static_cast<size_t>(index)] : file);
    scene.buildIndex = index;
    // Each activation takes a new id, so loading the same scene again still gives a distinct
    // scene.
    scene.id = S().nextId++;
    // Objects made before the first scene (by launch hooks) belong to it, as if placed in it.
    if (first) world->MoveScene(world->ActiveSceneId(), scene.id);
    // This has to follow MoveScene, which reads the previous active id to find the objects to take
    // over.
    world->SetActiveSceneId(scene.id);
    // Stored before the objects wake, so code running during their activation already gets the new
    // scene from GetActiveScene.
    S().active = scene;
    // The whole tree is built dormant first and woken in one call, so an object that wakes early
    // can find the others already built.
    auto roots = BuildObjects(objects, file, nullptr, true);
    world->Activate(roots, true);
    ++S().loaded;
    SceneManager::sceneLoaded.Invoke(scene);
}

// The build index of a scene file given by its path in the data folder: a file of the build list
// keeps its index however it is opened; -1 for a file outside it.
int BuildIndexOfFile(std::string_view relativePath) {
    // Normalizing works on the text alone, without touching the disk: "scenes/./Home.scene.json"
    // matches the entry "scenes/Home.scene.json".
    const fs::path wanted = fs::path(relativePath).lexically_normal();
    for (size_t i = 0; i < S().paths.size(); ++i)
        if (fs::path(S().paths[i]).lexically_normal() == wanted) return static_cast<int>(i);
    return -1;
}

bool ValidIndex(int index, const char* what) {
    if (index < 0 || index >= SceneManager::SceneCountInBuildSettings()) {
        Log::Error(std::string(what) + ": there is no scene with build index " + std::to_string(index) + " (the build has " +
                   std::to_string(SceneManager::SceneCountInBuildSettings()) + ").");
        return false;
    }
    return true;
}

}  // namespace

Event<Scene> SceneManager::sceneLoaded;

bool SceneManager::LoadBuildList(const std::string& dataDir) {
    // The folder is set and the old list cleared before anything can fail. After a failure no
    // scene can be loaded by index, but scene files can still be opened by path.
    S().dataDir = dataDir;
    S().paths.clear();
    std::string file = (fs::path(dataDir) / "build.json").generic_string();
    nlohmann::json j;
    std::string error;
    if (!ReadJsonFile(file, j, error)) {
        Log::Error("The build list " + file + " " + error + ".");
        return false;
    }
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        Log::Error(file + ": the build list needs a \"scenes\" array.");
        return false;
    }
    for (auto& p : j["scenes"]) {
        // A rejected entry takes no index, so later ones move up: in ["a", 5, "b"] the scene "b"
        // gets build index 1.
        if (!p.is_string() || !Resources::IsSafePath(p.get<std::string>())) {
            Log::Error(file + ": a scene path must be text inside the data folder; " + p.dump() + " is left out.");
            continue;
        }
        S().paths.push_back(p.get<std::string>());
    }
    if (S().paths.empty()) {
        Log::Error(file + ": the build list names no scene; the game has nothing to start.");
        return false;
    }
    return true;
}

// Takes the paths as given, without the checks LoadBuildList makes.
void SceneManager::SetBuildList(std::string dataDir, std::vector<std::string> scenePaths) {
    S().dataDir = std::move(dataDir);
    S().paths = std::move(scenePaths);
}

int SceneManager::SceneCountInBuildSettings() { return static_cast<int>(S().paths.size()); }

std::string SceneManager::ScenePathByBuildIndex(int index) {
    if (index < 0 || index >= SceneCountInBuildSettings()) return {};
    return S().paths[static_cast<size_t>(index)];
}

// Compares file names without folder or ending; when two entries share a name, the first in the
// list wins.
int SceneManager::BuildIndexByName(std::string_view name) {
    for (size_t i = 0; i < S().paths.size(); ++i)
        if (SceneName(S().paths[i]) == name) return static_cast<int>(i);
    return -1;
}

void SceneManager::LoadScene(int buildIndex) {
    if (!ValidIndex(buildIndex, "LoadScene")) return;
    auto load = std::make_shared<SceneLoad>();
    load->buildIndex = buildIndex;
    Pending p;
    p.load = load;
    // A direct load activates at the end of this frame.
    p.read = ReadScene(buildIndex, p.objects, p.file);
    // A failed read is queued all the same; ProcessPending then marks it done and drops it, and
    // the active scene stays.
    p.failed = !p.read;
    p.load->progress = 0.9f;
    // The template list stays empty for a direct load, so ProcessPending goes straight to
    // activation.
    S().pending.push_back(std::move(p));
}

void SceneManager::LoadScene(std::string_view name) {
    int index = BuildIndexByName(name);
    if (index < 0) {
        Log::Error("LoadScene: the scene \"" + std::string(name) + "\" is not in the build list.");
        return;
    }
    LoadScene(index);
}

// Reads nothing here: both flags stay false, which tells ProcessPending to read the file and its
// templates over the coming frames. Returns null for an index outside the build list.
std::shared_ptr<SceneLoad> SceneManager::LoadSceneAsync(int buildIndex) {
    if (!ValidIndex(buildIndex, "LoadSceneAsync")) return nullptr;
    auto load = std::make_shared<SceneLoad>();
    load->buildIndex = buildIndex;
    Pending p;
    p.load = load;
    S().pending.push_back(std::move(p));
    return load;
}

std::shared_ptr<SceneLoad> SceneManager::LoadSceneAsync(std::string_view name) {
    int index = BuildIndexByName(name);
    if (index < 0) {
        Log::Error("LoadSceneAsync: the scene \"" + std::string(name) + "\" is not in the build list.");
        return nullptr;
    }
    return LoadSceneAsync(index);
}

void SceneManager::AnnounceFirstScene(std::string_view relativePath) {
    Scene scene;
    // An empty path stands for build index 0, as in Runtime::Launch, or -1 when the build list is
    // empty.
    scene.buildIndex = relativePath.empty() ? (SceneCountInBuildSettings() > 0 ? 0 : -1) : BuildIndexOfFile(relativePath);
    scene.name = scene.buildIndex >= 0 ? SceneName(S().paths[static_cast<size_t>(scene.buildIndex)])
                                       : SceneName(std::string(relativePath));
    S().announced = scene;
}

bool SceneManager::LoadSceneNow(int buildIndex) {
    // The announcement ends here even if the load then fails; from now on GetActiveScene reports
    // only a scene that was really activated.
    S().announced = Scene{};
    if (!ValidIndex(buildIndex, "LoadScene")) return false;
    nlohmann::json objects;
    std::string file;
    if (!ReadScene(buildIndex, objects, file)) return false;
    Activate(buildIndex, objects, file);
    return true;
}

void SceneManager::LoadSceneFile(std::string_view relativePath) {
    if (!Resources::IsSafePath(relativePath)) {
        Log::Error("The scene path \"" + std::string(relativePath) + "\" is refused: it must stay inside the data folder.");
        return;
    }
    Pending p;
    p.load = std::make_shared<SceneLoad>();
    p.load->buildIndex = BuildIndexOfFile(relativePath);
    p.read = ReadSceneFile(std::string(relativePath), p.objects, p.file);
    // No caller holds a handle to this load, so a failed read is logged and simply not queued.
    if (!p.read) return;
    p.load->progress = 0.9f;
    S().pending.push_back(std::move(p));
}

bool SceneManager::LoadSceneFileNow(std::string_view relativePath) {
    S().announced = Scene{};
    if (!Resources::IsSafePath(relativePath)) {
        Log::Error("The scene path \"" + std::string(relativePath) + "\" is refused: it must stay inside the data folder.");
        return false;
    }
    nlohmann::json objects;
    std::string file;
    if (!ReadSceneFile(std::string(relativePath), objects, file)) return false;
    Activate(BuildIndexOfFile(relativePath), objects, file);
    return true;
}

// Until the first activation this is the announced scene, which lets launch hooks ask what is
// about to open.
Scene SceneManager::GetActiveScene() { return S().active.IsValid() ? S().active : S().announced; }
int SceneManager::ScenesLoaded() { return S().loaded; }

// Moves each queued load one stage on. A background load with three templates that name no others
// reads its file in the first call, two templates in the second and one in the third, and
// activates in the fourth if nothing ahead of it does and activation is allowed.
void SceneManager::ProcessPending() {
    auto& pending = S().pending;
    if (pending.empty()) return;
    // Loads are taken in request order; one activation per frame.
    for (size_t i = 0; i < pending.size();) {
        Pending& p = pending[i];
        if (!p.read && !p.failed) {
            // The background read: the scene file this frame, then its templates a few a frame;
            // activation comes the frame after the last of them.
            p.read = ReadScene(p.load->buildIndex, p.objects, p.file);
            p.failed = !p.read;
            if (p.read) CollectTemplates(p.objects, p.templates);
            if (p.read) UpdateProgress(p);
            else p.load->progress = 0.9f;
            ++i;
            continue;
        }
        if (!p.failed && p.templatesRead < p.templates.size()) {
            // The size is read again on every pass because the loop body can append templates
            // found inside the one just loaded.
            for (size_t n = 0; n < kTemplatesPerFrame && p.templatesRead < p.templates.size(); ++n) {
                // The store keeps what it reads, so activation finds the template at once; a
                // template's own templates join the list.
                if (Template* t = Resources::LoadTemplate(p.templates[p.templatesRead])) {
                    const nlohmann::json& tree = t->Tree();
                    if (auto root = tree.find("root"); root != tree.end()) CollectTemplates(*root, p.templates);
                }
                // Counts templates that failed to load too; otherwise the same one would be tried
                // again every frame and the scene would never activate.
                ++p.templatesRead;
            }
            UpdateProgress(p);
            ++i;
            continue;
        }
        if (p.failed) {
            p.load->isDone = true;
            // The next entry slides into position i, so the index does not advance.
            pending.erase(pending.begin() + static_cast<long>(i));
            continue;
        }
        if (!p.load->allowSceneActivation) {
            // A load held back by its caller keeps its place, but it does not block the queue:
            // later loads may activate before it.
            ++i;
            continue;
        }
        // Taken out of the queue before activation, because game code woken by it may request
        // another load. That appends to `pending` and could move its storage, leaving `p`
        // dangling.
        Pending taken = std::move(p);
        pending.erase(pending.begin() + static_cast<long>(i));
        Activate(taken.load->buildIndex, taken.objects, taken.file);
        // The handle is complete before `completed` fires, so listeners see progress 1 and isDone
        // set.
        taken.load->progress = 1;
        taken.load->isDone = true;
        taken.load->completed.Invoke();
        return;
    }
}

// Ends a run's scene state, including queued loads and sceneLoaded listeners. The data folder, the
// build list and the id counter stay, so ids are not reused by a later run in the same process.
void SceneManager::Reset() {
    S().active = Scene{};
    S().announced = Scene{};
    S().pending.clear();
    S().loaded = 0;
    sceneLoaded.RemoveAllListeners();
}

}  // namespace engine
