#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/data/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsService.h"
#include "engine/physics/Rigidbody.h"
#include "support/TestRuntime.h"

using namespace engine;

namespace {

std::vector<std::string> g_events;

// Records the physics callbacks it receives as "<label>.<callback>:<other object>".
class ContactProbe : public Component {
public:
    std::string label = "probe";
    void OnTriggerEnter(Collider* other) override { Note("TriggerEnter", other); }
    void OnTriggerStay(Collider* other) override { Note("TriggerStay", other); }
    void OnTriggerExit(Collider* other) override { Note("TriggerExit", other); }
    void OnCollisionEnter(Collider* other) override { Note("CollisionEnter", other); }

private:
    void Note(const char* what, Collider* other) {
        g_events.push_back(label + "." + what + ":" + (other ? other->GetGameObject()->Name() : "null"));
    }
};

// A listener through its parent's overrides.
class GateProbe : public ContactProbe {};

int Count(const std::string& entry) { return static_cast<int>(std::count(g_events.begin(), g_events.end(), entry)); }

}  // namespace

ENGINE_REGISTER(ContactProbe) {
    type.Name("Tests.ContactProbe").Base<Component>().Field("label", &ContactProbe::label);
}
ENGINE_REGISTER(GateProbe) { type.Name("Tests.GateProbe").Base<ContactProbe>(); }

class PhysicsScene : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }

    // Instantiates a one-object template written inline.
    GameObject* Make(const std::string& name, const std::string& rootJson) {
        rt.WriteResource(name + ".template.json", R"({"root": )" + rootJson + "}");
        GameObject* o = Instantiate(Resources::LoadTemplate(name));
        EXPECT_NE(o, nullptr) << name;
        return o;
    }

    test::TestRuntime rt;
    LogCapture log;
};

TEST_F(PhysicsScene, QueriesSeeAnObjectMovedEarlierInTheSameFrame) {
    GameObject* coin = Make("Coin", R"({"name": "Coin", "layer": 7, "position": [0, 0, 0],
        "components": [{"type": "Engine.SphereCollider", "radius": 0.5}]})");
    Collider* hits[4] = {};
    ASSERT_EQ(Physics::OverlapSphere({0, 0, 0}, 1, hits, 4), 1);
    EXPECT_EQ(hits[0], coin->GetComponent<Collider>());

    coin->GetTransform()->SetPosition({20, 0, 0});
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1, hits, 4), 0) << "no step in between";
    ASSERT_EQ(Physics::OverlapSphere({20, 0, 0}, 1, hits, 4), 1);

    // A parent's move carries its child's collider along.
    GameObject* holder = GameObject::Create("Holder");
    coin->GetTransform()->SetParent(holder->GetTransform());
    holder->GetTransform()->SetPosition({20, 0, 0});  // the coin keeps its offset of 20
    PhysicsHit hit;
    ASSERT_TRUE(Physics::Raycast({40, 10, 0}, {0, -1, 0}, 20, &hit));
    EXPECT_EQ(hit.GetGameObject(), coin);
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);

    // Scale and shape setters apply before the next query too.
    coin->GetTransform()->SetLocalScale({4, 4, 4});
    EXPECT_EQ(Physics::OverlapSphere({41.8f, 0, 0}, 0.1f, hits, 4), 1);
    coin->GetComponent<SphereCollider>()->SetRadius(0.1f);
    EXPECT_EQ(Physics::OverlapSphere({41.8f, 0, 0}, 0.1f, hits, 4), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// A collider below moved parents is found where it now is at every query: whichever level of
// the tree moves, also again right after a query or a physics step brought the world up to date,
// and after it was switched off while its parent moved.
TEST_F(PhysicsScene, QueriesFollowEveryParentMoveBetweenQueries) {
    GameObject* coin = Make("Coin", R"({"name": "Coin", "components": [{"type": "Engine.SphereCollider", "radius": 0.5}]})");
    Transform* group = GameObject::Create("Group")->GetTransform();
    Transform* holder = GameObject::Create("Holder")->GetTransform();
    holder->SetParent(group, false);
    coin->GetTransform()->SetParent(holder, false);
    Collider* hits[4] = {};
    struct Step {
        const char* what;
        std::function<void()> change;
        Vector3 coinAt;
    };
    const Step steps[] = {
        {"the group moves", [&] { group->SetPosition({5, 0, 0}); }, {5, 0, 0}},
        {"the holder moves right after a query", [&] { holder->SetLocalPosition({1, 0, 0}); }, {6, 0, 0}},
        {"the group moves again", [&] { group->SetPosition({10, 0, 0}); }, {11, 0, 0}},
        {"a frame passes, then the group moves", [&] { rt.Frames(1); group->SetPosition({20, 0, 0}); }, {21, 0, 0}},
        {"the holder moves twice", [&] { holder->SetLocalPosition({2, 0, 0}); holder->SetLocalPosition({3, 0, 0}); }, {23, 0, 0}},
        {"the group moves while the coin is off",
         [&] {
             coin->SetActive(false);
             group->SetPosition({30, 0, 0});
             EXPECT_EQ(Physics::OverlapSphere({33, 0, 0}, 0.1f, hits, 4), 0);
             coin->SetActive(true);
         },
         {33, 0, 0}},
        {"the holder is put under another parent", [&] {
             Transform* other = GameObject::Create("Other")->GetTransform();
             other->SetPosition({-40, 0, 0});
             holder->SetParent(other, false);
         }, {-37, 0, 0}},
    };
    Vector3 before{0, 0, 0};
    ASSERT_EQ(Physics::OverlapSphere(before, 0.1f, hits, 4), 1);
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(Physics::OverlapSphere(step.coinAt, 0.1f, hits, 4), 1) << step.what;
        EXPECT_EQ(Physics::OverlapSphere(before, 0.1f, hits, 4), 0) << step.what;
        before = step.coinAt;
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(PhysicsScene, LayerMasksFollowTheObjectsLayer) {
    GameObject* coin = Make("Coin", R"({"name": "Coin", "layer": 7,
        "components": [{"type": "Engine.SphereCollider", "radius": 0.5}]})");
    GameObject* hero = Make("Hero", R"({"name": "Hero", "layer": 8, "position": [0.5, 0, 0],
        "components": [{"type": "Engine.CapsuleCollider", "radius": 0.4, "height": 2}]})");
    Collider* hits[4] = {};
    struct Case {
        uint32_t mask;
        int count;
        GameObject* only;
    };
    const Case cases[] = {
        {LayerMaskOf(kLootLayer), 1, coin},
        {LayerMaskOf(kPlayerLayer), 1, hero},
        {128u | 256u, 2, nullptr},
        {1u, 0, nullptr},
    };
    for (const Case& c : cases) {
        int n = Physics::OverlapSphere({0, 0, 0}, 1, hits, 4, c.mask);
        EXPECT_EQ(n, c.count) << "mask " << c.mask;
        if (c.only && n == 1) {
            EXPECT_EQ(hits[0]->GetGameObject(), c.only) << "mask " << c.mask;
        }
    }
    // A buffer of one keeps one hit and drops the rest.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1, hits, 1), 1);
    // Moving the hero to another layer is seen at once.
    hero->SetLayer(0);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1, hits, 4, LayerMaskOf(kPlayerLayer)), 0);
    EXPECT_EQ(Physics::OverlapBox({0, 0, 0}, {2, 2, 2}, Quaternion{}, hits, 4, 1u), 1);
    // Bad input gives no hits.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0, hits, 4), 0);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1, nullptr, 4), 0);
}

TEST_F(PhysicsScene, TriggerEnterStayExitReachTheComponentsOfBothObjects) {
    Make("Zone", R"({"name": "Zone", "components": [
        {"type": "Engine.BoxCollider", "size": [2, 2, 2], "isTrigger": true},
        {"type": "Tests.ContactProbe", "label": "zone"}]})");
    GameObject* hero = Make("Hero", R"({"name": "Hero", "layer": 8, "position": [10, 0, 0], "components": [
        {"type": "Engine.SphereCollider", "radius": 0.5},
        {"type": "Tests.ContactProbe", "label": "hero"}]})");
    rt.Frames(2);
    EXPECT_TRUE(g_events.empty());

    hero->GetTransform()->SetPosition({0, 0, 0});
    rt.Frames(2);  // a frame is 1/60 s: two make sure a 0.02 s step ran
    EXPECT_EQ(Count("zone.TriggerEnter:Hero"), 1);
    EXPECT_EQ(Count("hero.TriggerEnter:Zone"), 1);
    rt.Frames(2);
    EXPECT_GE(Count("zone.TriggerStay:Hero"), 1);
    EXPECT_GE(Count("hero.TriggerStay:Zone"), 1);

    // Casts pass through triggers; overlaps see them unless told not to.
    PhysicsHit hit;
    EXPECT_FALSE(Physics::SphereCast({0, 5, 5}, 0.2f, {0, 0, -1}, 10, &hit, ~LayerMaskOf(kPlayerLayer)));
    Collider* hits[4] = {};
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.1f, hits, 4, kAllLayers, TriggerQuery::Ignore), 1);

    hero->GetTransform()->SetPosition({10, 0, 0});
    rt.Frames(2);
    EXPECT_EQ(Count("zone.TriggerExit:Hero"), 1);
    EXPECT_EQ(Count("hero.TriggerExit:Zone"), 1);

    // Disabling the hero's collider inside the zone raises exit as well.
    hero->GetTransform()->SetPosition({0, 0, 0});
    rt.Frames(2);
    hero->GetComponent<Collider>()->SetEnabled(false);
    rt.Frames(2);
    EXPECT_EQ(Count("zone.TriggerExit:Hero"), 2);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(PhysicsScene, RigidBodyFallsInTheFrameLoopAndLandsOnTheFloor) {
    Make("Floor", R"({"name": "Floor", "position": [0, -0.5, 0], "components": [
        {"type": "Engine.BoxCollider", "size": [20, 1, 20]},
        {"type": "Tests.ContactProbe", "label": "floor"}]})");
    GameObject* crate = Make("Crate", R"({"name": "Crate", "position": [0, 5, 0], "components": [
        {"type": "Engine.BoxCollider", "size": [1, 1, 1]},
        {"type": "Engine.Rigidbody", "mass": 2, "freezeRotation": true},
        {"type": "Tests.ContactProbe", "label": "crate"}]})");
    auto* body = crate->GetComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(body->mass, 2);
    rt.Frames(30);  // half a second
    float y = crate->GetTransform()->Position().y;
    EXPECT_LT(y, 4.0f) << "the transform follows the falling body";
    EXPECT_LT(body->Velocity().y, -3.0f);
    rt.Frames(120);
    EXPECT_NEAR(crate->GetTransform()->Position().y, 0.5f, 0.05f);
    EXPECT_EQ(Count("crate.CollisionEnter:Floor"), 1);
    EXPECT_EQ(Count("floor.CollisionEnter:Crate"), 1);

    // An impulse of 4 N s on 2 kg is 2 units per second at once; without gravity it keeps going.
    body->SetUseGravity(false);
    crate->GetTransform()->SetPosition({0, 3, 0});
    body->SetVelocity({0, 0, 0});
    body->AddImpulse({4, 0, 0});
    EXPECT_NEAR(body->Velocity().x, 2.0f, 1e-4f);
    rt.Frames(60);
    EXPECT_NEAR(crate->GetTransform()->Position().x, 2.0f, 0.1f);
    EXPECT_NEAR(crate->GetTransform()->Position().y, 3.0f, 1e-3f) << "the teleport was taken, no gravity since";

    // A kinematic body stays where game code puts it.
    body->isKinematic = true;
    body->SetUseGravity(true);
    rt.Frames(30);
    EXPECT_NEAR(crate->GetTransform()->Position().y, 3.0f, 1e-3f);

    // A NaN velocity is refused with a warning.
    body->SetVelocity({std::nanf(""), 0, 0});
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(PhysicsScene, DestroyedCollidersAreNeverReturned) {
    GameObject* a = Make("A", R"({"name": "A", "layer": 7, "components": [{"type": "Engine.SphereCollider"}]})");
    GameObject* b = Make("B", R"({"name": "B", "layer": 7, "position": [0, 0, 3],
        "components": [{"type": "Engine.SphereCollider"}]})");
    Collider* hits[4] = {};
    ASSERT_EQ(Physics::OverlapSphere({0, 0, 0}, 1, hits, 4), 1);
    Handle<Collider> handle(hits[0]);

    World::Current()->Destroy(a);
    // Marked for the end of the frame: already gone for queries.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1, hits, 4), 0);
    PhysicsHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, 20, &hit));
    EXPECT_EQ(hit.GetGameObject(), b) << "the ray goes on to the next collider";
    rt.Frames(1);
    EXPECT_FALSE(handle);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1, hits, 4), 0);

    // A hit kept across frames reads null once its collider is destroyed.
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, 20, &hit));
    World::Current()->Destroy(b->GetComponent<Collider>());
    rt.Frames(1);
    EXPECT_EQ(hit.GetCollider(), nullptr);
    EXPECT_EQ(hit.GetGameObject(), nullptr);
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, 20, &hit));
    EXPECT_NE(b->GetTransform(), nullptr);

    // A deactivated object's collider is invisible until it comes back.
    GameObject* c = Make("C", R"({"name": "C", "components": [{"type": "Engine.SphereCollider"}]})");
    c->SetActive(false);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1, hits, 4), 0);
    c->GetTransform()->SetPosition({5, 0, 0});
    c->SetActive(true);
    EXPECT_EQ(Physics::OverlapSphere({5, 0, 0}, 1, hits, 4), 1);
}

TEST_F(PhysicsScene, CastsAndRaysReportPointsAcrossShapesAndStaticMeshes) {
    Make("Ramp", R"({"name": "Ramp", "components": [{"type": "Engine.MeshCollider",
        "vertices": [[-5, 0, -5], [5, 0, -5], [5, 0, 5], [-5, 0, 5]], "triangles": [0, 1, 2, 0, 2, 3]}]})");
    Make("Wall", R"({"name": "Wall", "position": [0, 1, 4], "components": [
        {"type": "Engine.BoxCollider", "size": [10, 2, 1]}]})");
    PhysicsHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10, &hit));
    EXPECT_EQ(hit.GetGameObject()->Name(), "Ramp");
    EXPECT_NEAR(hit.point.y, 0, 1e-3f);
    ASSERT_TRUE(Physics::SphereCast({0, 1, 0}, 0.5f, {0, 0, 1}, 10, &hit));
    EXPECT_EQ(hit.GetGameObject()->Name(), "Wall");
    EXPECT_NEAR(hit.point.z, 3.5f, 1e-2f);
    ASSERT_TRUE(Physics::BoxCast({0, 1, 0}, {0.5f, 0.5f, 0.5f}, Quaternion{}, {0, 0, 1}, 10, &hit));
    EXPECT_NEAR(hit.distance, 3.0f, 1e-2f);
    PhysicsHit all[4];
    EXPECT_EQ(Physics::RaycastAll({0, 1, -10}, {0, 0, 1}, 30, all, 4), 1);
    EXPECT_EQ(Physics::RaycastAll({0, 5, 4}, {0, -1, 0}, 10, all, 4), 2);
    EXPECT_EQ(all[0].GetGameObject()->Name(), "Wall") << "nearest first";
}

// Trigger pairs are kept only while a component of either object has trigger callbacks, and the
// callbacks arrive as they would have with the pair kept all along: a listener that comes while
// its object overlaps something hears enter at the next step, one whose object is switched on
// mid-overlap too, and exits still reach a listener whose object is switched off.
TEST_F(PhysicsScene, TriggerPairsFollowTheirListenersComingAndGoing) {
    GameObject* zone = Make("Zone", R"({"name": "Zone", "components": [
        {"type": "Engine.BoxCollider", "size": [2, 2, 2], "isTrigger": true}]})");
    Make("Hero", R"({"name": "Hero", "layer": 8, "components": [{"type": "Engine.SphereCollider", "radius": 0.5}]})");
    GameObject* gate = Make("Gate", R"({"name": "Gate", "active": false, "components": [
        {"type": "Engine.SphereCollider", "radius": 1, "isTrigger": true},
        {"type": "Tests.GateProbe", "label": "gate"}]})");
    PhysicsWorld& world = PhysicsService::Get()->World();
    rt.Frames(3);
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(world.BroadphasePairCount(), 0) << "nobody hears the zone and the hero";

    zone->AddComponent<ContactProbe>()->label = "zone";
    rt.Frames(2);
    EXPECT_EQ(Count("zone.TriggerEnter:Hero"), 1);
    rt.Frames(2);
    EXPECT_GE(Count("zone.TriggerStay:Hero"), 1);

    gate->SetActive(true);
    rt.Frames(2);
    EXPECT_EQ(Count("gate.TriggerEnter:Hero"), 1);
    EXPECT_EQ(Count("gate.TriggerEnter:Zone"), 1);
    EXPECT_EQ(Count("zone.TriggerEnter:Gate"), 1);
    gate->SetActive(false);
    rt.Frames(2);
    EXPECT_EQ(Count("gate.TriggerExit:Hero"), 1);
    EXPECT_EQ(Count("gate.TriggerExit:Zone"), 1);
    EXPECT_EQ(Count("zone.TriggerExit:Gate"), 1);

    // The zone's listener destroyed: its pairs go, nothing more reaches it; a new one enters again.
    World::Current()->Destroy(zone->GetComponent<ContactProbe>());
    rt.Frames(3);
    EXPECT_EQ(world.BroadphasePairCount(), 0);
    g_events.clear();
    zone->AddComponent<ContactProbe>()->label = "zone";
    rt.Frames(2);
    ASSERT_FALSE(g_events.empty());
    EXPECT_EQ(g_events.front(), "zone.TriggerEnter:Hero");
    EXPECT_EQ(Count("zone.TriggerEnter:Hero"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}
