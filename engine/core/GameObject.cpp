/*
 * Implements the scene hierarchy: transforms with cached world placement, components with their
 * enabled state and delayed calls, and the objects that own both. A change to a transform marks it
 * and its subtree dirty and queues the watched ones in a queue shared by all transforms; a later
 * read recomputes the cache from the parent's. Owners of a mirror drain that queue with
 * `TakeMoved`. Changes to parent, activity or components are made in the local data first and then
 * passed to the current World, and only for an object that is in it.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"

namespace engine {

// ---- Transform -------------------------------------------------------------------------------

namespace {
// Most holders and groups neither turn nor scale: their steps reduce to adding or taking away
// their position, with the same results for finite values (multiplying by the identity only
// adds zeros and scales by 1).
bool IsIdentity(const Quaternion& q) { return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1; }
// Exact comparison on purpose: a scale of 1.0001 must take the full path to give the same result
// as before.
bool IsUnit(const Vector3& s) { return s.x == 1 && s.y == 1 && s.z == 1; }
}  // namespace

Transform::~Transform() {
    // The slot is nulled, not erased, because the other queued transforms hold their index in
    // `movedSlot_` and erasing would shift them. `TakeMoved` drops the nulls.
    if (movedSlot_ >= 0) moved_[static_cast<size_t>(movedSlot_)] = nullptr;
}

// Recomputes the world placement from the parent's (brought up to date first) with the same
// arithmetic as composing through every parent: the rotation and scale from the parent's, the
// position through the parents' TransformPoint.
void Transform::UpdateWorld() const {
    if (const Transform* p = parent_) {
        // Climbs only as far as the first clean parent: a clean transform cannot have a dirty one
        // above it, since marking reaches everything below.
        if (p->worldDirty_) p->UpdateWorld();
        worldRotation_ = IsIdentity(localRotation_) ? p->worldRotation_ : p->worldRotation_ * localRotation_;
        worldScale_ = Vector3::Scale(p->worldScale_, localScale_);
        // Walks the local values up the chain instead of using the cached rotation and scale, so a
        // rotated child under a non-uniformly scaled parent still gets its exact position, which
        // `worldScale_` alone could not give.
        worldPosition_ = p->TransformPoint(localPosition_);
        p->cleanBelow_ = true;
    } else {
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        worldPosition_ = localPosition_;
    }
    worldDirty_ = false;
}

// A marked transform has every transform below it marked. So does one whose last mark reached all
// its parts when none of them has been read since (`cleanBelow_` false): a read brings the parent
// up to date first and then tells it (`UpdateWorld`), so the walk below is skipped only while it
// would find nothing to mark.
void Transform::MarkSubtree() {
    worldDirty_ = true;
    // Must come before the early return below: a transform whose parts are all still marked may
    // itself be watched and not yet queued.
    if (!watchers_.empty() && movedSlot_ < 0) Enqueue();
    if (!cleanBelow_) return;
    for (Transform* c : children_)
        if (!c->worldDirty_) c->MarkSubtree();
    cleanBelow_ = false;
}

void Transform::Enqueue() {
    movedSlot_ = static_cast<int32_t>(moved_.size());
    moved_.push_back(this);
}

void Transform::TakeMoved(std::vector<Transform*>& out) {
    out.clear();
    // The queue takes over the emptied vector of the caller along with its capacity, so two
    // buffers alternate between calls.
    std::swap(out, moved_);
    for (Transform* t : out) {
        if (!t) continue;
        t->movedSlot_ = -1;
        // A marked transform must stay queued while it is watched; once out of the queue it is
        // brought up to date (with its parents), so a later move marks and queues it again.
        if (t->worldDirty_) t->UpdateWorld();
    }
    // Nulls are left by transforms destroyed while queued; they go after the loop so that it can
    // run over a list of fixed length.
    std::erase(out, nullptr);
}

// Adding the same watcher twice has no effect. A clean transform is not queued here; its next move
// or `Touch` does that.
void Transform::AddWatcher(Component* watcher) {
    if (std::find(watchers_.begin(), watchers_.end(), watcher) != watchers_.end()) return;
    watchers_.push_back(watcher);
    // `Moved` does nothing on a transform already dirty, so one that is dirty when first watched
    // would never reach the queue unless it is put there now.
    if (worldDirty_ && movedSlot_ < 0) Enqueue();
}

// A transform already queued stays queued even when its last watcher leaves, so `TakeMoved` can
// return one with no watchers.
void Transform::RemoveWatcher(Component* watcher) { std::erase(watchers_, watcher); }

// Applies scale, then rotation, then position, and hands the result to the parent. Without
// rotation, local (1,0,0) at scale 2 and position (5,0,0) gives (7,0,0) in the parent's space.
Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 p = IsIdentity(localRotation_) && IsUnit(localScale_)
                    ? local + localPosition_
                    : localRotation_ * Vector3::Scale(localScale_, local) + localPosition_;
    return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes the steps of `TransformPoint` in reverse, starting from the topmost parent. With scale 2
// and position (5,0,0), the point (7,0,0) becomes (2,0,0) and then (1,0,0).
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    if (IsIdentity(localRotation_) && IsUnit(localScale_)) return p - localPosition_;
    p = localRotation_.Inverse() * (p - localPosition_);
    // An axis scaled to about zero has no inverse; it yields 0 rather than an infinity that would
    // spread through later placements.
    auto inv = [](float s) { return std::abs(s) > 1e-12f ? 1.0f / s : 0.0f; };
    return {p.x * inv(localScale_.x), p.y * inv(localScale_.y), p.z * inv(localScale_.z)};
}

void Transform::SetPosition(Vector3 world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
    Moved();
}

void Transform::SetRotation(Quaternion world) {
    // World rotation is parent times local, so the parent's inverse goes on the left; quaternion
    // products do not commute.
    localRotation_ = parent_ ? parent_->Rotation().Inverse() * world : world;
    Moved();
}

Transform* Transform::Root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

// A transform counts as a child of itself, and a null `other` gives false.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // Also covers null to null: a root detached again keeps its place and its scene.
    if (parent == parent_) return;
    // Only a transform with children can have the new parent below it: a leaf (a pooled effect
    // hung on an enemy's hit point) skips the walk up the new parent's chain.
    if (parent && (parent == this || (!children_.empty() && parent->IsChildOf(this)))) {
        Log::Error("An object cannot become the child of its own descendant.", GetGameObject());
        return;
    }
    // Read before `parent_` changes, while the old chain still defines them. The reads also leave
    // this transform clean, so `Moved` below does mark the subtree and queue watched parts.
    Vector3 wp = Position();
    Quaternion wr = Rotation();
    Vector3 ws = LossyScale();
    GameObject* go = GetGameObject();
    World* world = World::Current();
    if (parent_) {
        std::erase(parent_->children_, this);
    } else if (world && go->inWorld_) {
        world->RemoveRoot(go);
    }
    parent_ = parent;
    Moved();
    if (parent_) {
        parent_->children_.push_back(this);
    } else if (world && go->inWorld_) {
        // `SceneId` reads the root's id, so an object that becomes a root needs one of its own; it
        // joins the active scene.
        go->sceneId_ = world->ActiveSceneId();
        world->AddRoot(go);
    }
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = parent_ ? parent_->LossyScale() : Vector3::One();
        auto div = [](float a, float b) { return std::abs(b) > 1e-12f ? a / b : a; };
        // Divides out the new parent's scale: world 6 under a parent of 2 gives local 3, and a
        // parent axis near zero keeps the world value. No `Moved` is needed, because `SetRotation`
        // has just left this transform marked and reading the parent does not clear that.
        localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    }
    // The object's own flag is unchanged, but activity in the hierarchy also depends on the
    // parents, which are now different.
    if (world && go->inWorld_) world->SetObjectActive(go, go->activeSelf_);
}

void Transform::DetachChildren() {
    // `SetParent` erases each child from `children_`, so the loop needs a copy.
    auto copy = children_;
    for (Transform* c : copy) c->SetParent(nullptr, true);
}

// An empty path returns this transform. Each step takes the first live child of that name and
// never goes back: with two children "Panel", "Panel/Button" looks only in the first. Inactive
// children are found too.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->children_)
            if (c->GetGameObject()->Name() == part && !c->GetGameObject()->IsDestroyed()) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(t);
}

int Transform::SiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : std::vector<Transform*>{};
    if (!parent_) {
        World* w = World::Current();
        if (!w) return 0;
        auto it = std::find(w->roots_.begin(), w->roots_.end(), GetGameObject());
        return it == w->roots_.end() ? 0 : static_cast<int>(it - w->roots_.begin());
    }
    auto it = std::find(list.begin(), list.end(), this);
    return static_cast<int>(it - list.begin());
}

// Does nothing for a root. The index counts places in the list without this transform: among 4
// siblings, 3 remain after the erase, so 5 is clamped to 3, the end, and -1 to 0.
void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& list = parent_->children_;
    std::erase(list, this);
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

// ---- Component -------------------------------------------------------------------------------

Component::~Component() {
    if (World* w = World::Current()) {
        // An index of 0 or more means a world list still holds this component, which would
        // otherwise be left with a dangling pointer.
        for (int l = 0; l < 3; ++l)
            if (listIndex_[l] >= 0) w->RemoveFromLists(this);
    }
}

Transform* Component::GetTransform() const { return gameObject_ ? gameObject_->GetTransform() : nullptr; }

void Component::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Refreshed before the world is told, so that the cached flag already agrees with `enabled_`
    // during that call.
    RefreshActive();
    if (World* w = World::Current(); w && gameObject_ && gameObject_->inWorld_) w->SetComponentEnabled(this, enabled);
}

// Caches the combined state, so code that changes one of these four inputs has to call this again.
void Component::RefreshActive() {
    activeAndEnabled_ = enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy_;
}

RoutineHandle Component::StartRoutine(Routine routine) {
    RoutineScheduler* s = RoutineScheduler::Current();
    if (!s) {
        Log::Error("Routines need a running game.", this);
        return {};
    }
    return s->Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (RoutineScheduler* s = RoutineScheduler::Current()) s->Stop(handle);
}

void Component::StopAllRoutines() {
    if (RoutineScheduler* s = RoutineScheduler::Current()) s->StopAll(this);
}

void Component::Invoke(const std::string& method, float delay) { InvokeRepeating(method, delay, -1); }

void Component::InvokeRepeating(const std::string& method, float delay, float repeatRate) {
    const TypeInfo* type = Type();
    // The name is resolved now, so a wrong one is reported at the call and not after the delay.
    // Only methods without an argument qualify.
    const MethodInfo* m = type ? type->FindMethod(method) : nullptr;
    if (!m || m->argumentType != ValueType::None) {
        Log::Error("Trying to Invoke method: " + TypeName() + "." + method + " couldn't be called.", this);
        return;
    }
    if (World* w = World::Current()) w->PostCall(this, m, delay, repeatRate);
}

void Component::CancelInvoke() {
    if (World* w = World::Current()) w->CancelCalls(this, {});
}
void Component::CancelInvoke(const std::string& method) {
    if (World* w = World::Current()) w->CancelCalls(this, method);
}
bool Component::IsInvoking() const {
    World* w = World::Current();
    return w && w->HasCalls(this, {});
}
bool Component::IsInvoking(const std::string& method) const {
    World* w = World::Current();
    return w && w->HasCalls(this, method);
}

std::string Component::ToString() const {
    return (gameObject_ ? gameObject_->Name() : std::string("?")) + " (" + TypeName() + ")";
}

// ---- GameObject ------------------------------------------------------------------------------

GameObject* GameObject::Create(std::string name) {
    // Returns null when no world exists, so callers at startup or shutdown must check.
    World* w = World::Current();
    if (!w) {
        Log::Error("Objects need a running game: no world exists.");
        return nullptr;
    }
    return w->CreateObject(std::move(name));
}

// Builds the Transform directly, since `AddComponent` relies on `transform_` being set. It lands
// at index 0, the place `ReplaceTransform` later overwrites.
GameObject::GameObject() {
    auto t = MakeComponent<Transform>();
    t->gameObject_ = this;
    transform_ = static_cast<Transform*>(t.get());
    components_.push_back(std::move(t));
}

// The body runs before `components_` is destroyed, so `transform_` can still be used here.
GameObject::~GameObject() {
    // Children are owned by the world, not by their parent; unlink so no dangling links remain.
    for (Transform* c : transform_->children_) {
        c->parent_ = nullptr;
        // With no parent, the child's local placement becomes its world placement, so the cached
        // one is stale.
        c->Moved();
    }
    if (transform_->parent_) std::erase(transform_->parent_->children_, transform_);
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Warning("A layer must be between 0 and 31; " + std::to_string(layer) + " is ignored.", this);
        return;
    }
    layer_ = layer;
    transform_->Touch();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (World* w = World::Current(); w && inWorld_) w->SetObjectActive(this, active);
}

int GameObject::SceneId() const {
    const GameObject* root = transform_->Root()->GetGameObject();
    return root->sceneId_;
}

void GameObject::CountTriggerListener(const Component* c, int change) {
    if (!(c->callbacks_ & kCallbackTrigger)) return;
    // Touches only when the count leaves or reaches zero: 0 to 1 and 1 to 0 do, 1 to 2 does not.
    const bool had = triggerListeners_ > 0;
    triggerListeners_ += change;
    if (had != (triggerListeners_ > 0)) transform_->Touch();
}

Component* GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // Set first because `RefreshActive` reads the owner; without it the component would count as
    // inactive.
    raw->gameObject_ = this;
    raw->RefreshActive();
    components_.push_back(std::move(c));
    CountTriggerListener(raw, +1);
    if (World* w = World::Current(); w && inWorld_) w->OnComponentAttached(raw);
    return raw;
}

Transform* GameObject::ReplaceTransform(std::unique_ptr<Component> c) {
    auto* next = static_cast<Transform*>(c.get());
    Transform* old = transform_;
    next->gameObject_ = this;
    next->RefreshActive();
    next->localPosition_ = old->localPosition_;
    next->localRotation_ = old->localRotation_;
    next->localScale_ = old->localScale_;
    next->parent_ = old->parent_;
    next->children_ = std::move(old->children_);
    old->children_.clear();
    for (Transform* child : next->children_) child->parent_ = next;
    if (old->parent_) {
        // Overwrites the slot in place, which keeps the sibling order.
        for (Transform*& slot : old->parent_->children_)
            if (slot == old) slot = next;
        old->parent_ = nullptr;
    }
    // The new transform reads its world placement afresh, and so does everything below it; its
    // object's watchers follow it.
    next->watchers_ = std::move(old->watchers_);
    old->watchers_.clear();
    next->worldDirty_ = false;
    // Called directly because `Moved` skips a dirty transform. `cleanBelow_` starts true, so the
    // walk reaches the children just taken over, and a watched transform is queued.
    next->MarkSubtree();
    transform_ = next;
    // Runs after `transform_` is switched, so a touch reaches the one holding the watchers, and
    // before the assignment below destroys `old`.
    CountTriggerListener(old, -1);
    components_[0] = std::move(c);  // the Transform is always the first component
    CountTriggerListener(next, +1);
    if (World* w = World::Current(); w && inWorld_) w->OnComponentAttached(next);
    return next;
}

std::unique_ptr<Component> MakeComponent(const TypeInfo* type) {
    if (!type || type->Kind() != TypeKind::Component || type->IsAbstract()) return nullptr;
    std::unique_ptr<Object> o = type->Create();
    // The static cast relies on the kind check above.
    return std::unique_ptr<Component>(static_cast<Component*>(o.release()));
}

Component* GameObject::AddComponent(const TypeInfo* type) {
    auto c = MakeComponent(type);
    if (!c) {
        Log::Error("Cannot add a component of type " + (type ? type->Name() : std::string("(none)")) +
                       ": it is not a concrete component type.",
                   this);
        return nullptr;
    }
    if (dynamic_cast<Transform*>(c.get())) {
        if (type == Registry::Of<Transform>()) {
            Log::Error("An object has exactly one Transform.", this);
            return nullptr;
        }
        const TypeInfo* current = transform_->Type();
        // A Transform already of this type or derived from it is returned as it is, and the new
        // one is discarded.
        if (current && current->IsA(type)) return transform_;
        return ReplaceTransform(std::move(c));
    }
    return Attach(std::move(c));
}

Component* GameObject::GetComponent(const TypeInfo* type) const {
    if (!type) return nullptr;
    for (auto& c : components_) {
        if (c->IsDestroyed()) continue;
        const TypeInfo* t = c->Type();
        if (t && t->IsA(type)) return c.get();
    }
    return nullptr;
}

// Tries the registered full name first. The short-name search also walks base types, so a base's
// short name finds a derived component.
Component* GameObject::GetComponent(std::string_view typeName) const {
    const TypeInfo* type = Registry::Find(typeName);
    if (!type) {
        // Also accept the short name (without the namespace).
        for (auto& c : components_) {
            if (c->IsDestroyed()) continue;
            for (const TypeInfo* t = c->Type(); t; t = t->Base()) {
                const std::string& n = t->Name();
                size_t dot = n.rfind('.');
                // Compares what follows the last dot: "a.b.Door" matches "Door", and a name
                // without a dot is compared whole.
                if ((dot == std::string::npos ? n : n.substr(dot + 1)) == typeName) return c.get();
            }
        }
        return nullptr;
    }
    return GetComponent(type);
}

std::string GameObject::ToString() const { return Name() + " (GameObject)"; }

}  // namespace engine
