/*
 * Drives objects and components through a test runtime and compares the order of their callbacks
 * with fixed lists. A recording component appends each callback to one shared log, which the
 * fixture empties before a test and the tests empty again between phases, so that a comparison
 * covers just the last step. Creating, switching and activating objects log at once, while Start,
 * the per-frame callbacks and destruction need a frame to run. The later tests cover lookups in
 * the world and how transforms combine through their parents.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/scene/SceneManager.h"
#include "support/TestRuntime.h"

using namespace engine;

namespace {

// Shared by every recorder in the process, so a test that skips the clearing between two phases
// would compare both at once.
std::vector<std::string> g_calls;

// Records every callback as "<name>.<callback>".
class Recorder : public Component {
public:
    // Read at the time of each callback, so a label set after AddComponent names the later entries
    // but not the Awake and OnEnable already logged.
    std::string label = "r";
    bool destroyInUpdate = false;
    bool deactivateOtherInUpdate = false;
    // A handle rather than a pointer, so it tests false once the object is gone and Update can
    // check it.
    Handle<GameObject> other;

    void Awake() override { g_calls.push_back(label + ".Awake"); }
    void OnEnable() override { g_calls.push_back(label + ".OnEnable"); }
    void Start() override { g_calls.push_back(label + ".Start"); }
    void FixedUpdate() override { g_calls.push_back(label + ".FixedUpdate"); }
    void Update() override {
        g_calls.push_back(label + ".Update");
        // Destruction waits for the end of the frame, so this component's own fields are still
        // readable on the next line.
        if (destroyInUpdate) World::Current()->Destroy(GetGameObject());
        if (deactivateOtherInUpdate && other) other->SetActive(false);
    }
    void LateUpdate() override { g_calls.push_back(label + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(label + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(label + ".OnDestroy"); }
};

// A component without per-frame callbacks stays out of the update lists.
class Idle : public Component {};

// Overrides nothing itself; it differs from its base by the execution order given at registration.
class EarlyRecorder : public Recorder {};

}  // namespace

// Registering the label as a field lets scene data set it, which the scene load test relies on.
ENGINE_REGISTER(Recorder) { type.Name("Tests.Recorder").Base<Component>().Field("label", &Recorder::label); }
ENGINE_REGISTER(EarlyRecorder) { type.Name("Tests.EarlyRecorder").Base<Recorder>().ExecutionOrder(-100); }
ENGINE_REGISTER(Idle) { type.Name("Tests.Idle").Base<Component>(); }

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    test::TestRuntime rt;
};

TEST_F(Lifecycle, CallbacksRunInTheDocumentedOrderAcrossAFrame) {
    GameObject* o = GameObject::Create("A");
    auto* r = o->AddComponent<Recorder>();
    r->label = "a";
    // AddComponent on an active object: Awake runs as the label is still the default.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    g_calls.clear();
    // The Start callback held back since AddComponent runs first in this frame, ahead of the
    // physics step.
    rt.Rt().Frame(0.02);  // exactly one physics step
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    g_calls.clear();
    World::Current()->Destroy(o);
    EXPECT_TRUE(g_calls.empty()) << "destruction is deferred to the end of the frame";
    Handle<GameObject> h(o);
    // A frame of zero length takes no physics step, hence no FixedUpdate in the list. The doomed
    // object still gets its Update and LateUpdate, and only then is disabled and destroyed.
    rt.Rt().Frame(0.0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_FALSE(h);
}

TEST_F(Lifecycle, ActivationTable) {
    struct Case {
        const char* name;
        bool startActive;
        std::vector<std::string> afterCreate;
        std::vector<std::string> afterToggle;  // SetActive(!startActive)
    };
    const Case cases[] = {
        {"created active then deactivated", true, {"r.Awake", "r.OnEnable"}, {"r.OnDisable"}},
        {"created inactive wakes on first activation", false, {}, {"r.Awake", "r.OnEnable"}},
    };
    for (const auto& c : cases) {
        g_calls.clear();
        // Passing false creates the object dormant, so AddComponent wakes nothing and the active
        // switch can be set first. GameObject::Create would have logged Awake and OnEnable as soon
        // as the component was added.
        GameObject* o = World::Current()->CreateObject("X", nullptr, false);
        o->AddComponent<Recorder>();
        o->SetActive(c.startActive);
        // Callbacks come from here if the switch is on. With the switch off nothing is logged, and
        // Awake waits for the first SetActive(true).
        World::Current()->Activate(o);
        EXPECT_EQ(g_calls, c.afterCreate) << c.name;
        g_calls.clear();
        o->SetActive(!c.startActive);
        EXPECT_EQ(g_calls, c.afterToggle) << c.name;
    }
}

TEST_F(Lifecycle, DisabledComponentStartsOnlyOnceEnabledAndChildrenFollowTheirParent) {
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C");
    child->GetTransform()->SetParent(parent->GetTransform());
    auto* r = child->AddComponent<Recorder>();
    r->label = "c";
    // Awake and OnEnable have already run by now, but Start has not, because no frame has passed.
    r->SetEnabled(false);
    g_calls.clear();
    rt.Frames(1);
    EXPECT_TRUE(g_calls.empty());
    r->SetEnabled(true);
    rt.Frames(1);
    EXPECT_EQ(g_calls.front(), "c.OnEnable");
    // Start was kept waiting through the disabled frame rather than lost or run early.
    EXPECT_EQ(g_calls[1], "c.Start");
    g_calls.clear();
    // Switching off the parent disables the child's component at once, without waiting for a
    // frame. The child's own switch stays on, so ActiveSelf and ActiveInHierarchy differ.
    parent->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.OnDisable"}));
    g_calls.clear();
    rt.Frames(1);
    EXPECT_TRUE(g_calls.empty()) << "an inactive object costs nothing per frame";
}

TEST_F(Lifecycle, DestroyAndDeactivateDuringUpdateAreSafe) {
    // The creation order matters: a must update before b for its Update to be able to stop b's.
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    auto* ra = a->AddComponent<Recorder>();
    ra->label = "a";
    ra->destroyInUpdate = true;
    ra->deactivateOtherInUpdate = true;
    ra->other = b;
    b->AddComponent<Recorder>()->label = "b";
    Handle<Recorder> ha(ra);
    g_calls.clear();
    rt.Frames(1);
    // b was deactivated by a's Update before its own Update ran in the same loop.
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "b.Update"), 0);
    // Exactly one, since destroying an object from inside its own Update must neither skip
    // OnDestroy nor repeat it.
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "a.OnDestroy"), 1);
    EXPECT_FALSE(ha);
    rt.Frames(2);
    // The remaining object is b: it is inactive, but inactive objects still count.
    EXPECT_EQ(World::Current()->ObjectCount(), 1u);
}

TEST_F(Lifecycle, DestroyingOneComponentKeepsItsObject) {
    GameObject* o = GameObject::Create("A");
    auto* r = o->AddComponent<Recorder>();
    o->AddComponent<Idle>();
    Handle<Recorder> h(r);
    // Given a component instead of an object, Destroy removes that component alone, again at the
    // end of the frame.
    World::Current()->Destroy(r);
    rt.Frames(1);
    EXPECT_FALSE(h);
    EXPECT_NE(o->GetComponent<Idle>(), nullptr);
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(o->Components().size(), 2u);  // Transform and Idle
}

TEST_F(Lifecycle, OnlyTypesWithPerFrameCallbacksAreInTheUpdateLists) {
    EXPECT_EQ(CallbackMaskOf<Idle>(), 0);
    // Awake, OnEnable, Start, OnDisable and OnDestroy add nothing to the mask, although this type
    // overrides them all.
    EXPECT_EQ(CallbackMaskOf<Recorder>(), kCallbackUpdate | kCallbackFixedUpdate | kCallbackLateUpdate);
    // Inherited overrides count too; otherwise a subclass with no overrides of its own would drop
    // out of the update lists.
    EXPECT_EQ(CallbackMaskOf<EarlyRecorder>(), CallbackMaskOf<Recorder>());
}

// IsActiveAndEnabled is a kept flag: after every change of a switch, an object's activity, a
// parent, or a destruction it reads as its definition does, and the update list runs exactly the
// components it names.
TEST_F(Lifecycle, ActiveAndEnabledFollowsEveryChangeOfSwitchActivityParentAndDestruction) {
    World& w = *World::Current();
    GameObject* root = GameObject::Create("Root");
    GameObject* mid = GameObject::Create("Mid");
    GameObject* leaf = GameObject::Create("Leaf");
    GameObject* shelf = GameObject::Create("Shelf");  // an inactive parent
    mid->GetTransform()->SetParent(root->GetTransform());
    leaf->GetTransform()->SetParent(mid->GetTransform());
    shelf->SetActive(false);
    std::vector<GameObject*> objects{root, mid, leaf, shelf};
    // Labels equal object names, so a logged "Root.Update" can be matched with a name built from
    // the object.
    for (GameObject* o : objects) o->AddComponent<Recorder>()->label = o->Name();
    GameObject* dormant = w.CreateObject("Dormant", nullptr, false);
    dormant->AddComponent<Recorder>()->label = "Dormant";
    objects.push_back(dormant);
    // Returns null once the recorder has been destroyed, which is why the loop below tests the
    // pointer before using it.
    auto recorder = [](GameObject* o) { return o->GetComponent<Recorder>(); };

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The steps build on each other, so their order matters. With the leaf under the inactive
    // shelf, Root and Mid are expected to update and Leaf is not; when the shelf is activated,
    // Leaf joins them again.
    const Change changes[] = {
        {"nothing changed yet", [] {}},
        {"the middle deactivated", [&] { mid->SetActive(false); }},
        {"the middle active again", [&] { mid->SetActive(true); }},
        {"the leaf put under the inactive shelf", [&] { leaf->GetTransform()->SetParent(shelf->GetTransform()); }},
        {"a component added under the inactive shelf", [&] { leaf->AddComponent<Idle>(); }},
        {"the shelf activated", [&] { shelf->SetActive(true); }},
        {"the leaf's recorder switched off", [&] { recorder(leaf)->SetEnabled(false); }},
        {"the shelf deactivated with the leaf's recorder off", [&] { shelf->SetActive(false); }},
        {"the leaf back at the root, its recorder on", [&] {
             // Moving out from under the shelf makes the leaf active while its recorder is still
             // off, so the switch after it is what brings the recorder back.
             leaf->GetTransform()->SetParent(nullptr);
             recorder(leaf)->SetEnabled(true);
         }},
        {"the root's recorder marked for destruction", [&] { w.Destroy(recorder(root)); }},
        {"the dormant object activated", [&] { w.Activate(dormant); }},
        {"the middle destroyed", [&] { w.Destroy(mid); }},
    };
    for (const Change& change : changes) {
        change.apply();
        // Worked out before the frame runs, since the end of the frame removes whatever was marked
        // for destruction.
        std::vector<std::string> expected;
        for (GameObject* o : objects) {
            for (auto& c : o->Components()) {
                // The definition spelled out from its three parts, so a kept flag that missed one
                // of the changes shows up here with the name of the step. A component marked for
                // destruction is still listed until the frame ends, so its mark has to be part of
                // the test.
                const bool defined = c->Enabled() && !c->IsDestroyed() && o->ActiveInHierarchy();
                EXPECT_EQ(c->IsActiveAndEnabled(), defined) << change.what << ": " << c->ToString();
            }
            if (Recorder* r = recorder(o); r && r->IsActiveAndEnabled()) expected.push_back(o->Name() + ".Update");
        }
        // These are raw pointers that dangle once the frame has destroyed their objects, so they
        // must leave the list before Frames runs.
        std::erase_if(objects, [](GameObject* o) { return o->IsDestroyed(); });  // gone after the frame
        g_calls.clear();
        rt.Frames(1);
        std::vector<std::string> updated;
        for (const std::string& call : g_calls)
            if (call.ends_with(".Update")) updated.push_back(call);
        // Sorting leaves the update order out of the comparison, but a component updated twice or
        // not at all still makes the lists differ.
        std::sort(updated.begin(), updated.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(updated, expected) << change.what;
    }
}

TEST_F(Lifecycle, SceneLoadWakesByExecutionOrderThenSceneOrder) {
    rt.WriteData("build.json", R"({"scenes": ["scenes/A.scene.json"]})");
    rt.WriteData("scenes/A.scene.json", R"({"objects": [
        {"name": "Hero", "components": [{"type": "Tests.Recorder", "label": "hero"}]},
        {"name": "Hub", "components": [{"type": "Tests.EarlyRecorder", "label": "hub"}]},
        {"name": "Other", "components": [{"type": "Tests.Recorder", "label": "other"}]}
    ]})");
    ASSERT_TRUE(SceneManager::LoadBuildList(rt.DataDir().string()));
    ASSERT_TRUE(SceneManager::LoadSceneNow(0));
    // The hub stands second in the scene but wakes first through its order of -100; the other two
    // share the default order and keep their places. Each component gets Awake and OnEnable
    // together before the next one wakes. The labels are already in place at Awake, unlike after
    // AddComponent.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"hub.Awake", "hub.OnEnable", "hero.Awake", "hero.OnEnable",
                                                 "other.Awake", "other.OnEnable"}));
}

TEST_F(Lifecycle, FindsWalkTheLoadedObjects) {
    GameObject* a = GameObject::Create("A");
    a->SetTag("Player");
    GameObject* b = GameObject::Create("B");
    b->GetTransform()->SetParent(a->GetTransform());
    b->AddComponent<Idle>();
    GameObject* c = GameObject::Create("C");
    c->AddComponent<Idle>();
    c->SetActive(false);
    World& w = *World::Current();
    EXPECT_EQ(w.FindWithTag("Player"), a);
    EXPECT_EQ(w.FindObjectOfType<Idle>(), b->GetComponent<Idle>());
    // The component on the inactive C is left out unless the search asks for inactive objects, as
    // the next line does.
    EXPECT_EQ(w.FindObjectsOfType<Idle>().size(), 1u);
    EXPECT_EQ(w.FindObjectsOfType<Idle>(true).size(), 2u);
    EXPECT_EQ(w.Find("A/B"), b);
    // A lookup by path passes over inactive objects as well.
    EXPECT_EQ(w.Find("C"), nullptr);
    EXPECT_EQ(a->GetComponentInChildren<Idle>(), b->GetComponent<Idle>());
    // The search towards the parents begins at the object itself, which holds the component here.
    EXPECT_EQ(b->GetComponentInParent<Idle>(), b->GetComponent<Idle>());
    // The bare class name is enough, although the type is registered as "Tests.Idle".
    EXPECT_EQ(b->GetComponent("Idle"), b->GetComponent<Idle>());
}

TEST(Transforms, ReparentingKeepsOrResetsTheWorldPlacement) {
    test::TestRuntime rt;
    GameObject* parent = GameObject::Create("P");
    parent->GetTransform()->SetPosition({10, 0, 0});
    parent->GetTransform()->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    parent->GetTransform()->SetLocalScale({2, 2, 2});
    GameObject* child = GameObject::Create("C");
    child->GetTransform()->SetPosition({10, 0, 5});
    // Keeping the world placement means new local values: the offset of 5 along z is turned back
    // by 90 degrees and halved into a local offset 2.5 long, and a local scale of 0.5 cancels the
    // parent's 2.
    child->GetTransform()->SetParent(parent->GetTransform(), true);
    Vector3 p = child->GetTransform()->Position();
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.z, 5, 1e-4);
    EXPECT_NEAR(child->GetTransform()->LossyScale().x, 1, 1e-4);
    // With false the local values stay as they are, so detaching moves the child in the world and
    // attaching it again brings it back.
    child->GetTransform()->SetParent(nullptr, false);
    child->GetTransform()->SetParent(parent->GetTransform(), false);
    // Local placement kept: (−2.5 along x after rotation) scaled by 2.
    Vector3 local = child->GetTransform()->LocalPosition();
    Vector3 world = child->GetTransform()->Position();
    Vector3 expected = parent->GetTransform()->TransformPoint(local);
    EXPECT_NEAR(world.x, expected.x, 1e-4);
    EXPECT_NEAR(world.z, expected.z, 1e-4);
    EXPECT_EQ(parent->GetTransform()->Find("C"), child->GetTransform());
}

TEST(Transforms, PlacementComposesThroughMovedTurnedAndScaledParents) {
    // Chains of three parents above a leaf; levels that only move take a shorter path, so every
    // mix of moved, turned and scaled levels must still compose as rotate(scale(p)) + position.
    struct Level {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    const Level moved{{5, -1, 2}, Quaternion::Identity(), {1, 1, 1}};
    const Level turned{{0, 2, 0}, Quaternion::Euler(0, 90, 30), {1, 1, 1}};
    // Different factors per axis, so a scale applied to the wrong axis or after the rotation shows
    // in the result.
    const Level scaled{{-3, 0, 1}, Quaternion::Identity(), {2, 0.5f, 4}};
    const Level both{{1, 1, 1}, Quaternion::Euler(45, 0, 0), {3, 3, 3}};
    const Level still{{0, 0, 0}, Quaternion::Identity(), {1, 1, 1}};
    const std::vector<std::vector<Level>> chains = {
        {moved, moved, moved}, {moved, turned, moved}, {scaled, moved, still}, {still, both, moved},
        {turned, scaled, moved}, {still, still, still}, {moved, still, turned}};
    test::TestRuntime rt;
    auto near = [](Vector3 a, Vector3 b) { return Vector3::Distance(a, b) < 1e-3f; };
    for (size_t c = 0; c < chains.size(); ++c) {
        // Null for the first level, which places it at the root; each chain is listed from the
        // outermost level inwards.
        Transform* parent = nullptr;
        for (const Level& l : chains[c]) {
            Transform* t = GameObject::Create("L")->GetTransform();
            t->SetParent(parent, false);
            t->SetLocalPosition(l.position);
            t->SetLocalRotation(l.rotation);
            t->SetLocalScale(l.scale);
            parent = t;
        }
        Transform* leaf = GameObject::Create("Leaf")->GetTransform();
        leaf->SetParent(parent, false);
        leaf->SetLocalPosition({0.5f, 2, -1});
        leaf->SetLocalRotation(Quaternion::Euler(10, 20, 0));

        Vector3 expected = leaf->LocalPosition();
        Quaternion rotation = leaf->LocalRotation();
        // Goes from the innermost level outwards, the reverse of how the chain was built. For
        // three moved levels the leaf at {0.5, 2, -1} gains {5, -1, 2} three times and ends at
        // {15.5, -1, 5}.
        for (auto l = chains[c].rbegin(); l != chains[c].rend(); ++l) {
            expected = l->rotation * Vector3::Scale(l->scale, expected) + l->position;
            rotation = l->rotation * rotation;
        }
        EXPECT_TRUE(near(leaf->Position(), expected)) << "chain " << c;
        const Quaternion r = leaf->Rotation();
        // A quaternion and its negative describe the same rotation, so the dot product may be 1 or
        // -1 and its absolute value is compared.
        EXPECT_NEAR(std::abs(r.x * rotation.x + r.y * rotation.y + r.z * rotation.z + r.w * rotation.w), 1, 1e-4)
            << "chain " << c;
        const Vector3 target{7, -2, 3};
        // Setting a world position has to undo the whole chain to find the local one, so reading
        // it back tests the inverse path.
        leaf->SetPosition(target);
        EXPECT_TRUE(near(leaf->Position(), target)) << "chain " << c;
        EXPECT_TRUE(near(parent->InverseTransformPoint(parent->TransformPoint({1, 2, 3})), {1, 2, 3})) << "chain " << c;
    }
}
