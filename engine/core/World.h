#pragma once
// World: every scene object of the run, the update lists and the deferred destruction queue.
// One per runtime (World::Current()). Objects are owned here; game code holds handles.

#include <algorithm>
#include <cstdint>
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

    // Lookups over objects of the loaded scenes, in scene order. For a kind the world keeps
    // (KeepTrackOf) they read the kept list instead of walking every object: same result.
    const std::vector<GameObject*>& Roots() const { return roots_; }
    size_t ObjectCount() const { return objects_.size(); }
    template <class T> T* FindObjectOfType(bool includeInactive = false) const;
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

    // Kept kinds: from this call on, the world keeps a list of every component of type T (or a
    // type below it) on its objects, added as each is attached and dropped as it is freed, so
    // lookups asked every frame (the canvases, the main camera) cost the length of that short
    // list instead of a walk over the scene. The first call walks the scene once to start the
    // list; later calls only find it. T may not be a Transform type.
    template <class T> void KeepTrackOf();
    // Calls f(T*) for each kept T that the scene-order lookups would report (not destroyed, on a
    // live object that is active in the hierarchy unless `includeInactive`), in no set order.
    // Keeps the kind first if it was not kept yet.
    template <class T, class F> void ForEachKept(F&& f, bool includeInactive = false);
    // False only when the world keeps T and `object` holds no T (destroyed ones not yet freed
    // count as held): a check that costs a bit test, for walks over many objects that look for a
    // rare kind on each (layout groups, canvas groups). True for a kind not kept.
    template <class T> bool MightHold(const GameObject* object) const;
    // True when `a` comes before `b` in scene order: pre-order over the roots (an object before
    // its children, siblings in order), components of one object in their list's order.
    bool InSceneOrder(const Component* a, const Component* b) const;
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
    void AddRoot(GameObject* o);
    template <class F> void ForEachObject(bool includeInactive, F&& f) const;
    // A kept kind: its key (one per C++ type), a membership test, the members in no set order.
    struct KeptKind {
        const void* key;
        bool (*is)(const Component*);
        uint32_t bit;  // the kind's bit in each object's keptKinds_; 0 past the 32nd kind
        std::vector<Component*> members;
    };
    template <class T> static const void* KindKey() {
        static const char key = 0;
        return &key;
    }
    KeptKind* FindKept(const void* key) {
        for (KeptKind& k : kept_)
            if (k.key == key) return &k;
        return nullptr;
    }
    const KeptKind* FindKept(const void* key) const { return const_cast<World*>(this)->FindKept(key); }
    KeptKind& AddKeptKind(const void* key, bool (*is)(const Component*));
    // Drops a component about to be freed; `alone` when its object stays (its kind bits are
    // worked out again from the rest).
    void ForgetKept(const Component* c, bool alone);
    static bool ReportedByLookups(const Component* c, bool includeInactive) {
        const GameObject* o = c->gameObject_;
        return !c->destroyed_ && !o->destroyed_ && o->inWorld_ && (includeInactive || o->activeInHierarchy_);
    }

    friend class GameObject;
    friend class Transform;
    friend class Component;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    uint64_t nextRootSerial_ = 0;  // roots only join at the end, so serials keep their order
    std::vector<KeptKind> kept_;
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
void World::KeepTrackOf() {
    static_assert(std::is_base_of_v<Component, T> && !std::is_base_of_v<Transform, T>);
    if (FindKept(KindKey<T>())) return;
    AddKeptKind(KindKey<T>(), [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; });
}

template <class T, class F>
void World::ForEachKept(F&& f, bool includeInactive) {
    KeepTrackOf<T>();
    for (Component* c : FindKept(KindKey<T>())->members)
        if (ReportedByLookups(c, includeInactive)) f(static_cast<T*>(c));
}

template <class T>
bool World::MightHold(const GameObject* object) const {
    const KeptKind* k = FindKept(KindKey<T>());
    return !k || !k->bit || (object->keptKinds_ & k->bit);
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    if (const KeptKind* k = FindKept(KindKey<T>())) {
        Component* first = nullptr;
        for (Component* c : k->members)
            if (ReportedByLookups(c, includeInactive) && (!first || InSceneOrder(c, first))) first = c;
        return static_cast<T*>(first);
    }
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
    if (const KeptKind* k = FindKept(KindKey<T>())) {
        for (Component* c : k->members)
            if (ReportedByLookups(c, includeInactive)) out.push_back(static_cast<T*>(c));
        std::sort(out.begin(), out.end(), [this](const T* a, const T* b) { return InSceneOrder(a, b); });
        return out;
    }
    ForEachObject(includeInactive, [&](GameObject* o) {
        for (auto& c : o->Components())
            if (!c->IsDestroyed())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return false;
    });
    return out;
}

}  // namespace engine
