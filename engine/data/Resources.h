#pragma once
// The resource store: data assets and templates by path under the resource root (data/resources).
// "Norvo Settings/Debugger" names data/resources/Norvo Settings/Debugger.asset.json (an asset)
// or .template.json (a template of scene objects). Each asset is loaded once and shared for the
// whole run. Paths are relative to the root: an absolute path or one with ".." is refused.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/data/Asset.h"
#include "engine/math/Vector.h"

namespace engine {

class GameObject;
class Transform;

// A template of scene objects (an object tree with components and field values), instantiated
// into the world as often as needed.
class Template : public Asset {
public:
    Template();
    ~Template() override;
    const nlohmann::json& Tree() const { return *tree_; }
    void SetTree(const nlohmann::json& tree);
    const std::string& File() const { return file_; }
    void SetFile(std::string file) { file_ = std::move(file); }
    // True once the tree was checked at its first load (its problems reported then), so later
    // builds of it count them without logging them again.
    bool Checked() const { return checked_; }
    void SetChecked() { checked_ = true; }

private:
    std::unique_ptr<nlohmann::json> tree_;
    std::string file_;
    bool checked_ = false;
};

// A background template load: done once the template has been read (next frame or later).
struct TemplateRequest {
    std::string path;
    bool isDone = false;
    float progress = 0;
    Template* result = nullptr;
};

class Resources {
public:
    // The folder the store reads from; clears what was loaded from another root.
    static void SetRoot(const std::string& root);
    static const std::string& Root();

    // One asset or template by path; null (with a logged reason) when refused, missing or broken.
    static Asset* Load(std::string_view path);
    template <class T>
    static T* Load(std::string_view path) {
        return dynamic_cast<T*>(Load(path));
    }
    static Template* LoadTemplate(std::string_view path) { return Load<Template>(path); }
    // Every asset and template under a folder (and its subfolders), sorted by path.
    static std::vector<Asset*> LoadAll(std::string_view folder);
    template <class T>
    static std::vector<T*> LoadAll(std::string_view folder) {
        std::vector<T*> out;
        for (Asset* a : LoadAll(folder))
            if (auto* t = dynamic_cast<T*>(a)) out.push_back(t);
        return out;
    }
    // Starts loading a template in the background; the runtime completes it on a later frame.
    static std::shared_ptr<TemplateRequest> LoadTemplateAsync(std::string_view path);
    static void CompletePendingRequests();

    // Whether an asset or template exists at the path (loaded or on disk); never logs.
    static bool Exists(std::string_view path);
    // True when the path stays inside the root (not absolute, no "..", no backslash).
    static bool IsSafePath(std::string_view path);
    // Every asset and template loaded so far (none is loaded by this call), sorted by path.
    static std::vector<Asset*> Loaded();
    // Forgets every loaded asset (tests, or a new root).
    static void UnloadAll();
    // Registers an asset made in code under a path (tests and tools).
    static Asset* Add(std::string path, std::unique_ptr<Asset> asset);
};

// Copies a template into the world: Awake and OnEnable run before it returns. Null on failure.
GameObject* Instantiate(const Template* original, Transform* parent = nullptr);
GameObject* Instantiate(const Template* original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
// Copies a live object tree (components and field values; references inside the tree point to
// the copy, references outside stay as they are).
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);

// How deep objects may nest in one build, nested templates included. Deeper objects are reported
// and left out, so no file can overflow the stack of the recursive build.
inline constexpr int kMaxObjectDepth = 128;

// Builds a template's tree dormant and discards it, so its problems (unknown components, bad
// fields, missing templates and assets) are reported when it is first loaded (as a scene that
// places or refers to it loads), not at its first use. Needs a world; without one nothing is done.
void CheckTemplate(Template* t);

// Builds a template's tree without waking it (no callback runs; fields and references inside the
// tree are set), for code that reads a template's settings through its components. The caller
// removes it with World::DiscardDormant. Null without a template or a world.
GameObject* BuildDormant(const Template* original);

// Builds scene objects from JSON object nodes into the world without waking them; `file` names
// the source in messages. Used by templates and by the scene loader.
std::vector<GameObject*> BuildObjects(const nlohmann::json& nodes, const std::string& file, Transform* parent,
                                      bool sceneMode);
// Writes an object tree as a template node.
nlohmann::json WriteObjectTree(const GameObject* root);

}  // namespace engine
