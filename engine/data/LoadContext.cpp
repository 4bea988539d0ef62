// Where the loader is (file and JSON path), its messages, and the references it resolves after a
// tree is built; the writing side's relative paths.

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/FieldCodecs.h"
#include "engine/data/LoadContext.h"

namespace engine {

// Keeps the loader's place as a file name plus a stack of path segments, and turns it into the
// prefix of each message. Object references are queued while a tree is being built, each with the
// place where it was read, and are looked up by path once the caller passes in the finished roots.
// ResolveDeferred therefore has to come after the build. The saving half walks parent links from
// an object up to the save's root to write the same kind of path.
std::string LoadContext::Where() const {
    std::string w = file_;
    if (!path_.empty()) {
        w += ": ";
        for (size_t i = 0; i < path_.size(); ++i) {
            if (i > 0 && path_[i][0] != '[') w += '/';
            w += path_[i];
        }
    }
    return w;
}

void LoadContext::Error(std::string_view message) { ErrorAt(Where(), message); }

void LoadContext::ErrorAt(const std::string& where, std::string_view message) {
    ++errors_;
    if (!quiet) Log::Error(where + ": " + std::string(message));
}

void LoadContext::Warning(std::string_view message) {
    ++warnings_;
    if (!quiet) Log::Warning(Where() + ": " + std::string(message));
}

void LoadContext::DeferObject(std::string path, std::function<void(GameObject*)> apply) {
    deferred_.push_back(Deferred{std::move(path), std::move(apply), Where()});
}

void LoadContext::ResolveDeferred(const std::vector<GameObject*>& roots, bool sceneMode) {
    // The queue is moved out first, since an apply callback may queue a new reference while this
    // loop runs.
    auto deferred = std::move(deferred_);
    deferred_.clear();
    for (auto& d : deferred) {
        GameObject* found = nullptr;
        if (!sceneMode) {
            if (!roots.empty()) {
                if (d.path.empty() || d.path == ".") found = roots[0];
                else if (Transform* t = roots[0]->GetTransform()->Find(d.path)) found = t->GetGameObject();
            }
        } else {
            std::string_view p = d.path;
            size_t slash = p.find('/');
            std::string_view rootName = p.substr(0, slash);
            for (GameObject* r : roots) {
                // Root names may repeat; a namesake that lacks the rest of the path is passed over
                // for the next one.
                if (r->Name() != rootName) continue;
                if (slash == std::string_view::npos) found = r;
                else if (Transform* t = r->GetTransform()->Find(p.substr(slash + 1))) found = t->GetGameObject();
                if (found) break;
            }
        }
        if (!found) ErrorAt(d.where, "no object at \"" + d.path + "\"");
        d.apply(found);
    }
    // References queued while applying (none today) would be resolved by the caller's next call.
}

std::string SaveContext::RelativePath(const GameObject* object, bool& inside) const {
    inside = false;
    if (!root || !object) return {};
    std::vector<std::string> parts;
    for (const Transform* t = object->GetTransform(); t; t = t->Parent()) {
        if (t == root->GetTransform()) {
            inside = true;
            break;
        }
        parts.push_back(t->GetGameObject()->Name());
    }
    if (!inside) return {};
    std::string path;
    // Names were gathered from the object upwards, so Muzzle, Gun is written as "Gun/Muzzle".
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += *it;
    }
    return path;
}

}  // namespace engine
