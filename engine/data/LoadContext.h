#pragma once
// LoadContext: where the loader is (file and JSON path) and what it still has to resolve.
// Every loader message goes through Error/Warning here, so each names the file, the object path
// and the field. Object references inside a template or scene are resolved after the whole tree
// exists (forward references work); SaveContext is the writing side.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Object;

class LoadContext {
public:
    explicit LoadContext(std::string file) : file_(std::move(file)) {}

    const std::string& File() const { return file_; }
    // "file: objects/Player/components[Health]/maxHealth"
    std::string Where() const;
    void Error(std::string_view message);
    void Warning(std::string_view message);
    // An error at a place noted earlier (a deferred binding's `Where()`).
    void ErrorAt(const std::string& where, std::string_view message);
    // Counts problems without logging them: a template's later builds, once the check at its
    // first load has reported them.
    bool quiet = false;
    int Errors() const { return errors_; }
    int Warnings() const { return warnings_; }

    // The path segment of an array element: "[3]".
    static std::string IndexSegment(size_t index) {
        std::string segment(1, '[');
        segment.append(std::to_string(index));
        segment.push_back(']');
        return segment;
    }

    // Scoped JSON path segment.
    class Scope {
    public:
        Scope(LoadContext& ctx, std::string segment) : ctx_(ctx) { ctx_.path_.push_back(std::move(segment)); }
        ~Scope() { ctx_.path_.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    private:
        LoadContext& ctx_;
    };

    // Queues a reference to an object of the tree being built, by path; `apply` receives the
    // object (null when the path matches nothing; an error is logged then).
    void DeferObject(std::string path, std::function<void(GameObject*)> apply);
    // Resolves the queued references: in a template, paths are relative to `roots[0]` ("" is the
    // root itself); in a scene, the first segment names a root object.
    void ResolveDeferred(const std::vector<GameObject*>& roots, bool sceneMode);

    // The object whose components are being read (for relative lookups and messages).
    GameObject* currentObject = nullptr;

private:
    struct Deferred {
        std::string path;
        std::function<void(GameObject*)> apply;
        std::string where;
    };
    std::string file_;
    std::vector<std::string> path_;
    std::vector<Deferred> deferred_;
    int errors_ = 0;
    int warnings_ = 0;
};

class SaveContext {
public:
    // Objects inside `root` are written as paths relative to it; others by their id.
    explicit SaveContext(const GameObject* root = nullptr) : root(root) {}
    const GameObject* root;
    // The reference form of an object for this save: a relative path string or {"id": [i, g]}.
    std::string RelativePath(const GameObject* object, bool& inside) const;
};

}  // namespace engine
