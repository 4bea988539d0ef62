#pragma once
// GameObject: a named scene object with a Transform, a tag, a layer (0-31), an active flag and
// an ordered list of components. Objects live in the runtime's World; create them with
// GameObject::Create or by instantiating a template, and remove them with World::Destroy
// (deferred to the end of the frame).

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace engine {

class World;
class TypeInfo;

// Placement of an object: local position, rotation and scale relative to its parent, and the
// ordered children. World placement (position, rotation, scale) is kept per transform and
// recomputed on the first read after it or one of its parents moved: a move marks the transform
// and everything below it, stopping at parts already marked (and not looking below a transform
// whose parts have all stayed marked since its last mark), so reading an object that did not move
// costs no walk up its parents. Results equal composing through the parents on each read.
//
// Watchers: a module that mirrors scene objects (the physics service and its colliders) adds
// itself as a watcher of a transform; from then on, each time that transform's world placement
// may change (its own move, a parent's, a new parent) or Touch is called, it joins one queue of
// moved transforms, once until the queue is taken. The module takes the queue (TakeMoved) before
// it reads anything, so it re-reads only what moved.
class Transform : public Component {
public:
    ~Transform() override;

    Vector3 LocalPosition() const { return localPosition_; }
    Quaternion LocalRotation() const { return localRotation_; }
    Vector3 LocalScale() const { return localScale_; }
    void SetLocalPosition(Vector3 p) { localPosition_ = p; Moved(); }
    void SetLocalRotation(Quaternion r) { localRotation_ = r; Moved(); }
    void SetLocalScale(Vector3 s) { localScale_ = s; Moved(); }

    Vector3 Position() const {
        if (worldDirty_) UpdateWorld();
        return worldPosition_;
    }
    Quaternion Rotation() const {
        if (worldDirty_) UpdateWorld();
        return worldRotation_;
    }
    // Product of the scales up the chain (exact without rotated non-uniform parents).
    Vector3 LossyScale() const {
        if (worldDirty_) UpdateWorld();
        return worldScale_;
    }
    void SetPosition(Vector3 world);
    void SetRotation(Quaternion world);
    void SetPositionAndRotation(Vector3 p, Quaternion r) { SetPosition(p); SetRotation(r); }

    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }
    void Translate(Vector3 delta) { SetPosition(Position() + delta); }

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return Rotation().Inverse() * world; }

    Transform* Parent() const { return parent_; }
    Transform* Root() const;
    // Re-parents; keeps the world placement when `worldPositionStays`. Null detaches to the root.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    void DetachChildren();
    size_t ChildCount() const { return children_.size(); }
    // Makes room for `count` children in all, so that objects parented here later, up to that
    // count, allocate nothing (an effect a weapon hangs on an enemy). Changes nothing else.
    void ReserveChildren(size_t count) { children_.reserve(count); }
    Transform* GetChild(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    const std::vector<Transform*>& Children() const { return children_; }
    // A descendant by a path of child names ("Panel/Button"); null when none.
    Transform* Find(std::string_view path) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(static_cast<int>(ChildCount()) + 1); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    bool IsChildOf(const Transform* other) const;

    // Watchers (see above). A watcher stays until removed; the transform of an object whose
    // Transform is replaced (a UI rect) hands its watchers on.
    void AddWatcher(Component* watcher);
    void RemoveWatcher(Component* watcher);
    const std::vector<Component*>& Watchers() const { return watchers_; }
    // Queues a watched transform without a move: something its watchers mirror changed (the
    // object's layer, a collider's shape).
    void Touch() {
        if (!watchers_.empty() && movedSlot_ < 0) Enqueue();
    }
    // Moves the queued transforms into `out` (replacing its contents) with their world placement
    // brought up to date; a transform destroyed while queued is left out. Swap the same vector in
    // each time and nothing is allocated once it has grown.
    static void TakeMoved(std::vector<Transform*>& out);

private:
    friend class GameObject;
    friend class World;
    // The placement changed: this transform and everything below it read afresh.
    void Moved() {
        if (!worldDirty_) MarkSubtree();
    }
    void MarkSubtree();
    void UpdateWorld() const;
    void Enqueue();

    static inline std::vector<Transform*> moved_;
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    // World placement as of the last read. A marked (dirty) transform has every transform below
    // it marked too, and each watched one among them queued.
    mutable Vector3 worldPosition_;
    mutable Quaternion worldRotation_;
    mutable Vector3 worldScale_{1, 1, 1};
    mutable bool worldDirty_ = true;
    // False once a mark has reached every transform below and none of them has been read since:
    // marking this transform again stops here (a unit moved each frame whose parts nobody reads).
    mutable bool cleanBelow_ = true;
    int32_t movedSlot_ = -1;  // place in the moved queue; -1 when not queued
    std::vector<Component*> watchers_;
};

class GameObject : public Object {
public:
    // A new active object at the world's root, in the active scene.
    static GameObject* Create(std::string name = "GameObject");

    GameObject();
    ~GameObject() override;

    Transform* GetTransform() const { return transform_; }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer);

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool IsDestroyed() const { return destroyed_; }
    // Id of the scene the object belongs to (its root's); kSurvivesLoads for survivors.
    int SceneId() const;

    // Adds a component. A type derived from Transform (a UI rect) replaces the object's Transform
    // in place instead, keeping its placement, parent, sibling slot and children; handles to the
    // old Transform read null afterwards, so do it while building the object.
    template <class T> T* AddComponent();
    Component* AddComponent(const TypeInfo* type);

    template <class T> T* GetComponent() const;
    template <class T> void GetComponents(std::vector<T*>& out) const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    Component* GetComponent(const TypeInfo* type) const;
    Component* GetComponent(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    // True while a component of this object (destroyed ones until they are removed at the end of
    // the frame) overrides a trigger callback; the physics step pairs its colliders' triggers then.
    bool HasTriggerListener() const { return triggerListeners_ > 0; }

    std::string ToString() const override;

    static constexpr int kSurvivesLoads = -1;

private:
    friend class World;
    friend class Transform;
    friend class Component;
    Component* Attach(std::unique_ptr<Component> c);
    Transform* ReplaceTransform(std::unique_ptr<Component> t);
    // Counts a component in (+1) or out (-1) of the trigger listeners; the first one in and the
    // last one out touch the transform, so the colliders watching it re-file their pairs.
    void CountTriggerListener(const Component* c, int change);

    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    int sceneId_ = 0;
    int triggerListeners_ = 0;  // components whose type overrides a trigger callback
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set when the world activates it
    bool destroyed_ = false;
    bool inWorld_ = false;
    bool dormant_ = false;  // built but not yet activated: no callbacks run
    uint64_t rootSerial_ = 0;  // while a root: when it became one (the world's scene order)
    uint32_t keptKinds_ = 0;   // a bit for each kind the world keeps that it holds
};

template <class T>
T* GameObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>);
    if constexpr (std::is_base_of_v<Transform, T>) {
        if (T* existing = dynamic_cast<T*>(transform_)) return existing;
        return static_cast<T*>(ReplaceTransform(MakeComponent<T>()));
    } else {
        return static_cast<T*>(Attach(MakeComponent<T>()));
    }
}

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (!c->IsDestroyed())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
        if (!c->IsDestroyed())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && inWorld_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->Children())
        if (T* t = child->GetGameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && inWorld_) return;
    GetComponents<T>(out);
    for (Transform* child : transform_->Children()) child->GetGameObject()->GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->Parent())
        if (T* c = t->GetGameObject()->GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const { return gameObject_ ? gameObject_->GetComponent<T>() : nullptr; }
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent() const { return gameObject_ ? gameObject_->GetComponentInParent<T>() : nullptr; }

}  // namespace engine
