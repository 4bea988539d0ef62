/*
 * Owns the game objects of a run and drives their components through waking, enabling, per-frame
 * callbacks, delayed calls and destruction. Activation first works out which objects changed
 * state, then wakes and enables a snapshot of their components; enabling puts a component in the
 * callback lists and the start queue, which FixedUpdate and Update drain before walking their
 * list. Destroy only marks and queues, and FlushDestroyed later does the teardown and frees the
 * memory. User callbacks can re-enter these methods at many points, so much of the code walks
 * handles, indexes or swapped-out batches, and sets its flags before it calls out.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/time/Time.h"

namespace engine {
namespace {
// Points to the World constructed last; a World clears it on destruction only if it is still the
// current one.
World* g_world = nullptr;

// Keeps one failing callback from ending the loop that called it: exceptions derived from
// std::exception are logged with the component as context, and others pass through.
template <class F>
void Guarded(Component* c, const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(std::string(what) + " failed: " + e.what(), c);
    }
}
}  // namespace

// One delayed call, held in calls_ from PostCall until RunDueCalls drops it.
struct World::Call {
    Handle<Component> target;
    // The raw address, used only for comparison, so CancelCalls and HasCalls can match a target
    // without resolving the handle.
    const Component* key;
    const MethodInfo* method;
    double due;
    // RunDueCalls repeats only for values above 0, so 0 also means once.
    double repeat;  // < 0: once
    // Cancelling only sets this flag; the entry keeps its slot until the end of RunDueCalls, so
    // indexes stay valid while calls run.
    bool cancelled = false;
};

World::World() : calls_(new std::vector<Call>) { g_world = this; }

World::~World() {
    // Tear down without callbacks: the run is over.
    for (int l = 0; l < 3; ++l) lists_[l].clear();
    // The lists were just emptied, so the stored indexes would point at nothing; -1 makes a later
    // RemoveFromLists skip them.
    for (auto& o : objects_)
        for (auto& c : o->components_)
            for (int l = 0; l < 3; ++l) c->listIndex_[l] = -1;
    roots_.clear();
    // Cleared before the objects are freed, so code in their destructors that asks for the current
    // World gets null.
    if (g_world == this) g_world = nullptr;
    objects_.clear();
    delete calls_;
}

World* World::Current() { return g_world; }

// Without `activate` the object stays dormant: attaching components or switching it on or off runs
// no callbacks until Activate clears the flag. Only a root is given the active scene's id here,
// because unloading selects by root.
GameObject* World::CreateObject(std::string name, Transform* parent, bool activate) {
    auto owned = std::make_unique<GameObject>();
    GameObject* o = owned.get();
    o->SetName(std::move(name));
    objects_.push_back(std::move(owned));
    o->inWorld_ = true;
    o->dormant_ = !activate;
    if (parent) {
        o->transform_->parent_ = parent;
        parent->children_.push_back(o->transform_);
    } else {
        o->sceneId_ = activeScene_;
        AddRoot(o);
    }
    if (activate) Activate(o);
    return o;
}

// Parents come before their children, and siblings keep their order; the callers rely on this for
// the order of callbacks.
void World::CollectPreOrder(GameObject* o, std::vector<GameObject*>& out) const {
    out.push_back(o);
    for (Transform* c : o->transform_->children_) CollectPreOrder(c->GetGameObject(), out);
}

void World::Activate(GameObject* root, bool byExecutionOrder) { Activate(std::vector<GameObject*>{root}, byExecutionOrder); }

// Works in phases over all roots: clear the dormant flags, refresh the active state, then wake and
// enable. Objects in the later trees are therefore already marked active when the first Awake
// runs, and Awake and OnEnable follow each other per component.
void World::Activate(const std::vector<GameObject*>& roots, bool byExecutionOrder) {
    std::vector<GameObject*> woken;
    for (GameObject* r : roots) {
        std::vector<GameObject*> tree;
        CollectPreOrder(r, tree);
        // Must precede the refresh, since RefreshHierarchy turns back at a dormant object and
        // would leave out everything below it.
        for (GameObject* o : tree) o->dormant_ = false;
    }
    for (GameObject* r : roots) {
        Transform* p = r->transform_->parent_;
        bool parentActive = !p || p->GetGameObject()->activeInHierarchy_;
        std::vector<GameObject*> slept;
        RefreshHierarchy(r, parentActive, woken, slept);
    }
    std::vector<Component*> order;
    for (GameObject* o : woken)
        for (auto& c : o->components_) order.push_back(c.get());
    if (byExecutionOrder) {
        // The sort is stable, so equal orders keep hierarchy order: components with orders 0, -10,
        // 0 run as -10, then the first 0, then the second. A component without type info counts as
        // 0.
        std::stable_sort(order.begin(), order.end(), [](Component* a, Component* b) {
            const TypeInfo* ta = a->Type();
            const TypeInfo* tb = b->Type();
            return (ta ? ta->ExecutionOrder() : 0) < (tb ? tb->ExecutionOrder() : 0);
        });
    }
    // Handles, not pointers, because an Awake or OnEnable may get a later component in the list
    // destroyed; each is resolved again just before use.
    std::vector<Handle<Component>> handles(order.begin(), order.end());
    for (auto& h : handles) {
        Component* c = h.Get();
        if (!c || c->destroyed_ || !c->gameObject_->activeInHierarchy_) continue;
        Wake(c);
        // Checked again because Awake itself may have disabled, deactivated or destroyed the
        // component.
        if (c->enabled_ && c->gameObject_->activeInHierarchy_ && !c->destroyed_) Enable(c);
    }
}

// Recomputes activeInHierarchy below `o`; collects objects that became active (to wake and
// enable) and disables the components of objects that became inactive, in pre-order.
void World::RefreshHierarchy(GameObject* o, bool parentActive, std::vector<GameObject*>& woken,
                             std::vector<GameObject*>& slept) {
    if (o->dormant_) return;
    bool now = parentActive && o->activeSelf_ && !o->destroyed_;
    bool was = o->activeInHierarchy_;
    // Set before any callback below, so an OnDisable already finds its object inactive. The
    // children still hold their old state at that point.
    o->activeInHierarchy_ = now;
    if (now != was)
        for (auto& c : o->components_) c->RefreshActive();
    if (now && !was) woken.push_back(o);
    if (!now && was) {
        slept.push_back(o);
        // Disabling happens during the walk, while newly active objects are only collected: their
        // callbacks wait until the caller has the whole tree refreshed.
        for (auto& c : o->components_)
            if (c->enabledCalled_) Disable(c.get());
    }
    // The children as they are now (a disable callback may reparent them), appended to one kept
    // list and walked by index: nested calls (deeper objects, or an activation started by a
    // callback) append after this segment and trim back to it, so switching an object on or off
    // allocates nothing once the list has grown.
    static thread_local std::vector<Transform*> children;
    // If outer calls hold 3 entries and this object has 2 children, the segment is 3 to 5 and the
    // list is cut back to 3 at the end. Entries are read by index because a nested append may
    // reallocate the list.
    const size_t first = children.size();
    children.insert(children.end(), o->transform_->children_.begin(), o->transform_->children_.end());
    const size_t last = children.size();
    for (size_t i = first; i < last; ++i) RefreshHierarchy(children[i]->GetGameObject(), now, woken, slept);
    children.resize(first);
}

// The new state is read from activeSelf_, not from the argument, so activeSelf_ must be set before
// the call.
void World::SetObjectActive(GameObject* o, bool) {
    if (o->dormant_) return;
    Transform* p = o->transform_->parent_;
    bool parentActive = !p || p->GetGameObject()->activeInHierarchy_;
    // Each nesting level gets its own scratch: an outer call uses slot 0, and an OnEnable that
    // activates another object uses slot 1. The slots are held by unique_ptr, so the outer
    // reference stays valid when the vector grows.
    if (activationDepth_ == activationScratch_.size()) activationScratch_.push_back(std::make_unique<ActivationScratch>());
    ActivationScratch& scratch = *activationScratch_[activationDepth_++];
    // Gives the scratch level back on every way out, including an exception.
    struct Leave {
        size_t& depth;
        ~Leave() { --depth; }
    } leave{activationDepth_};
    std::vector<GameObject*>& woken = scratch.woken;
    std::vector<Handle<Component>>& order = scratch.order;
    woken.clear();
    scratch.slept.clear();
    order.clear();
    RefreshHierarchy(o, parentActive, woken, scratch.slept);
    for (GameObject* w : woken)
        for (auto& c : w->components_) order.emplace_back(c.get());
    for (auto& h : order) {
        Component* c = h.Get();
        if (!c || c->destroyed_ || !c->gameObject_->activeInHierarchy_) continue;
        Wake(c);
        // A nested activation from an earlier callback may already have enabled this component.
        if (c->enabled_ && !c->enabledCalled_) Enable(c);
    }
}

void World::OnComponentAttached(Component* c) {
    // Done before the early returns, so components on dormant or inactive objects are recorded
    // too.
    for (KeptKind& k : kept_)
        if (k.is(c)) {
            k.members.push_back(c);
            c->gameObject_->keptKinds_ |= k.bit;
        }
    if (c->gameObject_->dormant_) return;
    if (!c->gameObject_->activeInHierarchy_) return;  // wakes when its object is activated
    Wake(c);
    if (c->enabled_ && c->gameObject_->activeInHierarchy_ && !c->destroyed_) Enable(c);
}

// On an inactive or dormant object nothing happens yet; activation looks at enabled_ later.
void World::SetComponentEnabled(Component* c, bool enabled) {
    if (c->gameObject_->dormant_) return;
    if (!c->gameObject_->activeInHierarchy_ || c->destroyed_) return;
    if (enabled) {
        Wake(c);
        // Awake may have changed enabled_ or already led to Enable, hence the second look.
        if (!c->enabledCalled_ && c->enabled_) Enable(c);
    } else if (c->enabledCalled_) {
        Disable(c);
    }
}

void World::Wake(Component* c) {
    if (c->awake_) return;
    // Set before the call, so Awake runs at most once even if it throws or leads back here.
    c->awake_ = true;
    Guarded(c, "Awake", [&] { c->Awake(); });
}

void World::Enable(Component* c) {
    if (c->enabledCalled_ || c->destroyed_) return;
    c->enabledCalled_ = true;
    AddToLists(c);
    // pendingStart_ keeps a component that is switched off and on again before its Start from
    // being queued twice.
    if (!c->started_ && !c->pendingStart_) {
        c->pendingStart_ = true;
        startQueue_.emplace_back(c);
    }
    Guarded(c, "OnEnable", [&] { c->OnEnable(); });
}

// The flag is cleared first, so an OnDisable that disables the component again returns at once.
// The component has left the lists and its routines are stopped before OnDisable runs.
void World::Disable(Component* c) {
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    RemoveFromLists(c);
    if (RoutineScheduler* s = RoutineScheduler::Current()) s->StopAll(c);
    Guarded(c, "OnDisable", [&] { c->OnDisable(); });
}

// Bit l of callbacks_ selects list l: 0 is Update, 1 is FixedUpdate, 2 is LateUpdate. A value of 5
// (binary 101) joins lists 0 and 2.
void World::AddToLists(Component* c) {
    for (int l = 0; l < 3; ++l) {
        if (!(c->callbacks_ & (1 << l)) || c->listIndex_[l] >= 0) continue;
        c->listIndex_[l] = static_cast<int32_t>(lists_[l].size());
        lists_[l].push_back(c);
    }
}

void World::RemoveFromLists(Component* c) {
    for (int l = 0; l < 3; ++l) {
        int32_t i = c->listIndex_[l];
        if (i < 0) continue;
        // While a loop runs, the slot is only emptied: moving the last entry into it could make
        // the loop miss that component, and shrinking the list would break the loop's fixed count.
        if (iterating_[l] > 0 || holes_[l]) {
            lists_[l][i] = nullptr;  // compacted once the loop is done
            holes_[l] = true;
        } else {
            // Outside a loop the last entry fills the gap: removing A from [A, B, C] gives [C, B],
            // with C now at index 0. List order is therefore not kept.
            Component* last = lists_[l].back();
            lists_[l][i] = last;
            if (last) last->listIndex_[l] = i;
            lists_[l].pop_back();
        }
        // Must come after the swap: when c is itself the last entry, the swap has just written i
        // back into its index.
        c->listIndex_[l] = -1;
    }
}

// Closes the gaps in order and renumbers what is left: [A, null, B] becomes [A, B], with B at
// index 1. It moves entries, so it belongs after the loop over the list.
void World::Compact(int l) {
    if (!holes_[l]) return;
    auto& list = lists_[l];
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
        if (!list[r]) continue;
        list[w] = list[r];
        list[w]->listIndex_[l] = static_cast<int32_t>(w);
        ++w;
    }
    list.resize(w);
    holes_[l] = false;
}

// A Start may enable further components; they land in the emptied queue and the outer loop starts
// them in the same call.
void World::RunStarts() {
    while (!startQueue_.empty()) {
        std::vector<Handle<Component>> batch;
        batch.swap(startQueue_);
        for (auto& h : batch) {
            Component* c = h.Get();
            if (!c) continue;
            // Cleared before the checks, so a component skipped here can be queued again by its
            // next Enable.
            c->pendingStart_ = false;
            if (c->started_ || c->destroyed_ || !c->IsActiveAndEnabled()) continue;  // queued again on enable
            c->started_ = true;
            Guarded(c, "Start", [&] { c->Start(); });
        }
    }
}

namespace {
// Walks by index up to the starting count. Raising `iterating` makes removals leave null slots, so
// the list cannot shrink below n, and additions that reallocate it do no harm to the index.
template <class F>
void Dispatch(std::vector<Component*>& list, int& iterating, F&& call) {
    ++iterating;
    size_t n = list.size();  // components added during the loop run from the next frame
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c || !c->IsActiveAndEnabled()) continue;
        try {
            call(c);
        } catch (const std::exception& e) {
            Log::Error(std::string("Update failed: ") + e.what(), c);
        }
    }
    --iterating;
}
}  // namespace

void World::FixedUpdate() {
    RunStarts();
    Dispatch(lists_[1], iterating_[1], [](Component* c) { c->FixedUpdate(); });
    Compact(1);
}

void World::Update() {
    RunStarts();
    Dispatch(lists_[0], iterating_[0], [](Component* c) { c->Update(); });
    Compact(0);
}

void World::LateUpdate() {
    Dispatch(lists_[2], iterating_[2], [](Component* c) { c->LateUpdate(); });
    Compact(2);
}

// Repeated calls on the same target are ignored through destroyed_. A component has its active
// state refreshed at once, while a game object keeps activeInHierarchy_ until the flush.
void World::Destroy(Object* object) {
    if (!object) return;
    if (auto* t = dynamic_cast<Transform*>(object)) {
        Log::Error("A Transform cannot be destroyed on its own; destroy its object instead.", t->GetGameObject());
        return;
    }
    if (auto* o = dynamic_cast<GameObject*>(object)) {
        if (o->destroyed_) return;
        o->destroyed_ = true;
        destroyQueue_.emplace_back(o);
        return;
    }
    if (auto* c = dynamic_cast<Component*>(object)) {
        if (c->destroyed_) return;
        destroyQueue_.emplace_back(c);
        c->destroyed_ = true;
        c->RefreshActive();
        return;
    }
    Log::Warning("Only scene objects and components can be destroyed.", object);
}

void World::SurviveLoads(GameObject* object) {
    if (!object) return;
    // Scenes are unloaded by the id of the root, so the mark goes there and the whole tree
    // survives with it.
    GameObject* root = object->transform_->Root()->GetGameObject();
    root->sceneId_ = GameObject::kSurvivesLoads;
}

// Runs the callbacks while the component is still owned by its object, then erases it from
// components_, which frees it; `c` must not be used afterwards.
void World::DestroyComponentNow(Component* c) {
    GameObject* o = c->gameObject_;
    if (c->enabledCalled_) {
        c->destroyed_ = false;  // let OnDisable see a normal component
        c->RefreshActive();
        Disable(c);
        c->destroyed_ = true;
        c->RefreshActive();
    }
    // Needed even after Disable, because OnDisable ran with destroyed_ false and could have
    // enabled the component again.
    RemoveFromLists(c);
    if (RoutineScheduler* s = RoutineScheduler::Current()) s->StopAll(c);
    CancelCalls(c, {});
    // OnDestroy is paired with Awake: a component that never woke gets neither.
    if (c->awake_) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
    if (!kept_.empty()) ForgetKept(c, true);
    auto& list = o->components_;
    // Looked up only after the callbacks, since those may have changed the component list.
    auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
    if (it != list.end()) {
        o->CountTriggerListener(c, -1);
        list.erase(it);
    }
}

// Works in passes over the whole tree: disable, destroy callbacks, unlinking, freeing. The memory
// goes last, so an OnDestroy can still reach other objects of the tree.
void World::DestroyNow(GameObject* root) {
    std::vector<GameObject*> tree;
    CollectPreOrder(root, tree);
    // Disable first (as deactivation does), then the destroy callbacks.
    for (GameObject* o : tree) {
        for (auto& c : o->components_)
            if (c->enabledCalled_) Disable(c.get());
        o->activeInHierarchy_ = false;
        for (auto& c : o->components_) c->RefreshActive();
    }
    for (GameObject* o : tree) {
        o->destroyed_ = true;
        for (auto& c : o->components_) {
            c->destroyed_ = true;
            c->activeAndEnabled_ = false;
            RemoveFromLists(c.get());
            if (RoutineScheduler* s = RoutineScheduler::Current()) s->StopAll(c.get());
            CancelCalls(c.get(), {});
            if (c->awake_) Guarded(c.get(), "OnDestroy", [&] { c->OnDestroy(); });
        }
    }
    // Detaches the tree from what stays behind, so neither the parent nor roots_ keeps a pointer
    // to a freed object.
    if (root->transform_->parent_) {
        std::erase(root->transform_->parent_->children_, root->transform_);
        root->transform_->parent_ = nullptr;
    } else {
        RemoveRoot(root);
    }
    // The whole tree goes at once: cut its inner links so no destructor walks a freed object.
    for (GameObject* o : tree) {
        o->transform_->children_.clear();
        o->transform_->parent_ = nullptr;
    }
    if (!kept_.empty())
        for (GameObject* o : tree)
            for (auto& c : o->components_) ForgetKept(c.get(), false);
    std::vector<GameObject*> doomed = tree;
    // Sorted by address so that one pass over objects_ can look each one up: with 100 doomed
    // objects that is about 7 comparisons per object instead of up to 100. Erasing the unique_ptr
    // frees the object.
    std::sort(doomed.begin(), doomed.end());
    std::erase_if(objects_, [&](const std::unique_ptr<GameObject>& p) {
        return std::binary_search(doomed.begin(), doomed.end(), p.get());
    });
}

// A dormant tree is torn down at once; anything already activated takes the deferred path through
// Destroy.
void World::DiscardDormant(GameObject* root) {
    if (!root || root->IsDestroyed()) return;
    if (!root->dormant_) {
        Destroy(root);
        return;
    }
    DestroyNow(root);
}

void World::RemoveRoot(GameObject* o) { std::erase(roots_, o); }

void World::AddRoot(GameObject* o) {
    // Serials only grow, so they follow the order of roots_ and InSceneOrder can compare two roots
    // without searching the list. A root added again counts as the last one.
    o->rootSerial_ = nextRootSerial_++;
    roots_.push_back(o);
}

// Scans the existing components once; OnComponentAttached and ForgetKept keep the members current
// from then on.
World::KeptKind& World::AddKeptKind(const void* key, bool (*is)(const Component*)) {
    // The first 32 kinds get a bit of their own in keptKinds_: the first gets 1, the fourth gets
    // 8. Later kinds get 0, so an object's mask says nothing about them and only the member list
    // counts.
    const uint32_t bit = kept_.size() < 32 ? 1u << kept_.size() : 0u;
    KeptKind& kind = kept_.emplace_back(KeptKind{key, is, bit, {}});
    for (auto& o : objects_)
        for (auto& c : o->components_)
            if (is(c.get())) {
                kind.members.push_back(c.get());
                o->keptKinds_ |= bit;
            }
    return kind;
}

// `alone` means the component goes but its object stays, so the object's bit must be cleared once
// no sibling of that kind is left. When the whole object goes, its mask no longer matters.
void World::ForgetKept(const Component* c, bool alone) {
    GameObject* o = c->gameObject_;
    for (KeptKind& k : kept_) {
        auto it = std::find(k.members.begin(), k.members.end(), c);
        if (it == k.members.end()) continue;
        *it = k.members.back();
        // Removal swaps in the last member, so members are in no fixed order.
        k.members.pop_back();
        if (!alone || !k.bit) continue;
        bool more = false;
        // The component is still in components_ at this point and must not count as its own
        // sibling.
        for (auto& other : o->components_) more = more || (other.get() != c && k.is(other.get()));
        if (!more) o->keptKinds_ &= ~k.bit;
    }
}

// A strict order, as sorting needs: comparing a component with itself gives false. On one object
// the position in components_ decides.
bool World::InSceneOrder(const Component* a, const Component* b) const {
    const GameObject* oa = a->gameObject_;
    const GameObject* ob = b->gameObject_;
    if (oa == ob) {
        for (auto& c : oa->components_) {
            if (c.get() == a) return a != b;
            if (c.get() == b) return false;
        }
        return false;
    }
    // Lift the deeper of the two to the other's depth: meeting it there makes it an ancestor,
    // which comes first. Then lift both until they are siblings and compare their slots.
    const Transform* ta = oa->transform_;
    const Transform* tb = ob->transform_;
    // Depth is the number of parents. With da 3 and db 1, a's side is lifted two steps before the
    // two are compared.
    int da = 0, db = 0;
    for (const Transform* t = ta->parent_; t; t = t->parent_) ++da;
    for (const Transform* t = tb->parent_; t; t = t->parent_) ++db;
    for (; da > db; --da) {
        ta = ta->parent_;
        if (ta == tb) return false;
    }
    for (; db > da; --db) {
        tb = tb->parent_;
        if (tb == ta) return true;
    }
    // Both are now at equal depth and differ, so they climb together until they share a parent, or
    // both reach a root, where the parents are both null.
    while (ta->parent_ != tb->parent_) {
        ta = ta->parent_;
        tb = tb->parent_;
    }
    if (!ta->parent_) return ta->GetGameObject()->rootSerial_ < tb->GetGameObject()->rootSerial_;
    for (const Transform* c : ta->parent_->children_) {
        if (c == ta) return true;
        if (c == tb) return false;
    }
    return false;
}

void World::FlushDestroyed() {
    // Destroy callbacks may destroy more: run until the queue is empty.
    while (!destroyQueue_.empty()) {
        std::vector<Handle<Object>> batch;
        batch.swap(destroyQueue_);
        // An entry already freed along with an earlier one, such as a child queued after its
        // parent, no longer resolves and is skipped.
        for (auto& h : batch) {
            Object* obj = h.Get();
            if (!obj) continue;
            if (auto* o = dynamic_cast<GameObject*>(obj)) DestroyNow(o);
            else if (auto* c = dynamic_cast<Component*>(obj)) DestroyComponentNow(c);
        }
    }
}

void World::UnloadAllScenes() {
    // The ids are gathered first because UnloadScene changes roots_.
    std::vector<int> ids;
    for (GameObject* r : roots_)
        if (r->sceneId_ != GameObject::kSurvivesLoads && std::find(ids.begin(), ids.end(), r->sceneId_) == ids.end())
            ids.push_back(r->sceneId_);
    for (int id : ids) UnloadScene(id);
}

// Only roots are changed, as unloading looks at no other objects' scene ids.
void World::MoveScene(int fromId, int toId) {
    for (GameObject* r : roots_)
        if (r->sceneId_ == fromId) r->sceneId_ = toId;
}

void World::UnloadScene(int sceneId) {
    std::vector<GameObject*> doomed;
    for (GameObject* r : roots_)
        if (r->sceneId_ == sceneId) doomed.push_back(r);
    // All roots are marked before the first teardown, so a callback that calls Destroy on another
    // root of the scene does not queue it again.
    for (GameObject* r : doomed) r->destroyed_ = true;
    std::vector<Handle<GameObject>> handles(doomed.begin(), doomed.end());
    for (auto& h : handles)
        if (GameObject* o = h.Get()) DestroyNow(o);
    FlushDestroyed();
}

GameObject* World::FindWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    ForEachObject(false, [&](GameObject* o) {
        if (o->Tag() == tag) { found = o; return true; }
        return false;
    });
    return found;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    ForEachObject(false, [&](GameObject* o) {
        if (o->Tag() == tag) out.push_back(o);
        return false;
    });
    return out;
}

// A name with a slash is a path from a root: "A/B/C" looks for roots named A and asks each for
// "B/C", going on to the next root of that name if the result is missing or inactive. A plain name
// is compared with the objects ForEachObject visits.
GameObject* World::Find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        size_t slash = nameOrPath.find('/');
        std::string_view rootName = nameOrPath.substr(0, slash);
        for (GameObject* r : roots_) {
            if (r->destroyed_ || !r->activeInHierarchy_ || r->Name() != rootName) continue;
            if (Transform* t = r->transform_->Find(nameOrPath.substr(slash + 1)))
                if (t->GetGameObject()->activeInHierarchy_) return t->GetGameObject();
        }
        return nullptr;
    }
    GameObject* found = nullptr;
    ForEachObject(false, [&](GameObject* o) {
        if (o->Name() == nameOrPath) { found = o; return true; }
        return false;
    });
    return found;
}

// A negative delay counts as 0, so the call is due at the next RunDueCalls. The method pointer is
// stored as given and must stay valid until the call is done.
void World::PostCall(Component* target, const MethodInfo* method, double delay, double repeatRate) {
    calls_->push_back(Call{Handle<Component>(target), target, method, Time::TimeAsDouble() + std::max(0.0, delay),
                           repeatRate, false});
}

// An empty method name matches all calls of the target.
void World::CancelCalls(const Component* target, std::string_view method) {
    for (auto& c : *calls_)
        if (c.key == target && (method.empty() || c.method->name == method)) c.cancelled = true;
}

// A call whose target is gone does not count, even if its entry has not been dropped yet.
bool World::HasCalls(const Component* target, std::string_view method) const {
    for (auto& c : *calls_)
        if (!c.cancelled && c.key == target && (method.empty() || c.method->name == method) && c.target) return true;
    return false;
}

void World::RunDueCalls() {
    double now = Time::TimeAsDouble();
    // Calls posted while running wait for a later frame.
    size_t n = calls_->size();
    for (size_t i = 0; i < n; ++i) {
        // Copied because the invoked method may post calls, which can reallocate the vector. It is
        // read fresh on each pass, so a cancellation by an earlier call takes effect.
        Call call = (*calls_)[i];
        if (call.cancelled || call.due > now) continue;
        Component* target = call.target.Get();
        if (!target || target->destroyed_) {
            (*calls_)[i].cancelled = true;
            continue;
        }
        // Updated before the call, so the method can cancel its own repetition. The step is added
        // to the due time, not to now: due at 10.0 with a repeat of 0.5 and run at 10.2, it is
        // next due at 10.5. A late call runs once per pass and catches up over the following ones.
        if (call.repeat > 0) (*calls_)[i].due += call.repeat;
        else (*calls_)[i].cancelled = true;
        try {
            call.method->Invoke(target, Value{});
        } catch (const std::exception& e) {
            Log::Error(std::string("Delayed call ") + call.method->name + " failed: " + e.what(), target);
        }
    }
    std::erase_if(*calls_, [](const Call& c) { return c.cancelled; });
}

}  // namespace engine
