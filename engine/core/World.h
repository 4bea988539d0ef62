#pragma once
// World: every scene object of the run, the update lists and the deferred destruction queue.
// One per runtime (World::Current()). Objects are owned here; game code holds handles.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

class MethodInfo;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* Current();

    // A new object under `parent` (or at the root of the active scene). With `activate` false it
    // stays dormant, without callbacks, until Activate is called on its root: the loader uses
    // that to fill a whole tree before anything wakes.
    GameObject* CreateObject(std::string name, Transform* parent = nullptr, bool activate = true);
    // Wakes a dormant tree: Awake and OnEnable for each component of each active object, objects
    // in pre-order. With `byExecutionOrder` (scene loads) the components of the whole tree are
    // first sorted by their type's execution order, keeping scene order among equals.
    void Activate(GameObject* root, bool byExecutionOrder = false);
    void Activate(const std::vector<GameObject*>& roots, bool byExecutionOrder);

    // Marks an object (with its children) or a single component for destruction at the end of the
    // frame. A Transform cannot be destroyed alone.
    void Destroy(Object* object);
    // Removes a dormant tree (built, never activated) at once; nothing in it woke, so no callback
    // runs. The loader checks a template this way at its first load. A tree that woke is only
    // marked, as Destroy does.
    void DiscardDormant(GameObject* root);
    // Keeps a root object (the root of the given object) alive through scene loads.
    void SurviveLoads(GameObject* object);

    // The scene new root objects go to.
    int ActiveSceneId() const { return activeScene_; }
    void SetActiveSceneId(int id) { activeScene_ = id; }
    // Destroys every root of that scene at once (scene unload): disable and destroy callbacks run.
    void UnloadScene(int sceneId);
    // Destroys every root that does not survive loads (a new scene replaces all others).
    void UnloadAllScenes();
    // Moves the roots of one scene into another (objects made before the first load join it).
    void MoveScene(int fromId, int toId);

    // Frame phases, called by the runtime in this order.
    void RunStarts();
    void FixedUpdate();
    void Update();
    void LateUpdate();
    void FlushDestroyed();

    // Lookups over objects of the loaded scenes, in scene order.
    const std::vector<GameObject*>& Roots() const { return roots_; }
    size_t ObjectCount() const { return objects_.size(); }
    template <class T> T* FindObjectOfType(bool includeInactive = false) const;
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    // An active object by name, or by path from a root ("Canvas/Panel").
    GameObject* Find(std::string_view nameOrPath) const;

    // Delayed calls by method name (Component::Invoke).
    void PostCall(Component* target, const MethodInfo* method, double delay, double repeatRate);
    void CancelCalls(const Component* target, std::string_view method);  // empty name: all
    bool HasCalls(const Component* target, std::string_view method) const;
    void RunDueCalls();

    // Hooks the update lists and lifecycle use; called by GameObject and Component.
    void OnComponentAttached(Component* c);
    void SetComponentEnabled(Component* c, bool enabled);
    void SetObjectActive(GameObject* o, bool active);

private:
    void Wake(Component* c);
    void Enable(Component* c);
    void Disable(Component* c);
    void AddToLists(Component* c);
    void RemoveFromLists(Component* c);
    void Compact(int list);
    void CollectPreOrder(GameObject* o, std::vector<GameObject*>& out) const;
    void RefreshHierarchy(GameObject* o, bool parentActive, std::vector<GameObject*>& woken, std::vector<GameObject*>& slept);
    void DestroyNow(GameObject* o);
    void DestroyComponentNow(Component* c);
    void RemoveRoot(GameObject* o);
    template <class F> void ForEachObject(bool includeInactive, F&& f) const;

    friend class GameObject;
    friend class Transform;
    friend class Component;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<Component*> lists_[3];
    int iterating_[3] = {0, 0, 0};
    bool holes_[3] = {false, false, false};
    std::vector<Handle<Component>> startQueue_;
    std::vector<Handle<Object>> destroyQueue_;
    struct Call;
    std::vector<Call>* calls_;
    int activeScene_ = 0;  // objects made before the first scene load belong to scene 0
    // The lists SetObjectActive fills, one set per nesting level (the callbacks it runs may
    // switch more objects), kept between calls so that switching pooled objects on and off by
    // the hundred a frame allocates nothing once warmed up.
    struct ActivationScratch {
        std::vector<GameObject*> woken, slept;
        std::vector<Handle<Component>> order;
    };
    std::vector<std::unique_ptr<ActivationScratch>> activationScratch_;
    size_t activationDepth_ = 0;
    // The child lists RefreshHierarchy walks, one reused list per depth of the walk (stable
    // addresses: a deeper call may add one while a shallower one is iterating its own).
    std::vector<std::unique_ptr<std::vector<Transform*>>> childScratch_;
    size_t childDepth_ = 0;
};

template <class F>
void World::ForEachObject(bool includeInactive, F&& f) const {
    std::vector<GameObject*> order;
    for (GameObject* r : roots_) CollectPreOrder(r, order);
    for (GameObject* o : order) {
        if (o->IsDestroyed() || !o->inWorld_) continue;
        if (!includeInactive && !o->ActiveInHierarchy()) continue;
        if (f(o)) return;
    }
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    ForEachObject(includeInactive, [&](GameObject* o) {
        for (auto& c : o->Components()) {
            if (c->IsDestroyed()) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) {
                found = t;
                return true;
            }
        }
        return false;
    });
    return found;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    ForEachObject(includeInactive, [&](GameObject* o) {
        for (auto& c : o->Components())
            if (!c->IsDestroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return false;
    });
    return out;
}

}  // namespace engine
