#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/ui/RectTransform.h"
#include "support/TestRuntime.h"

using namespace engine;

// World placement is kept per transform and refreshed after moves; these tests change a small
// tree in every way that moves a part of it and compare each kept placement with one composed
// afresh from the local values up the parents.

namespace {

// A component that only watches, as the physics service's colliders do.
class Watcher : public Component {};

Vector3 ComposedPosition(const Transform* t) {
    Vector3 p = t->LocalPosition();
    for (const Transform* a = t->Parent(); a; a = a->Parent())
        p = a->LocalRotation() * Vector3::Scale(a->LocalScale(), p) + a->LocalPosition();
    return p;
}

Quaternion ComposedRotation(const Transform* t) {
    Quaternion r = t->LocalRotation();
    for (const Transform* a = t->Parent(); a; a = a->Parent()) r = a->LocalRotation() * r;
    return r;
}

Vector3 ComposedScale(const Transform* t) {
    Vector3 s = t->LocalScale();
    for (const Transform* a = t->Parent(); a; a = a->Parent()) s = Vector3::Scale(a->LocalScale(), s);
    return s;
}

bool Near(Vector3 a, Vector3 b) { return Vector3::Distance(a, b) < 1e-4f; }
bool Near(Quaternion a, Quaternion b) { return std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) > 1 - 1e-5f; }

std::vector<std::string> Names(const std::vector<Transform*>& moved) {
    std::vector<std::string> out;
    for (Transform* t : moved) out.push_back(t->GetGameObject()->Name());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

ENGINE_REGISTER(Watcher) { type.Name("Tests.Watcher").Base<Component>(); }

// Root -> A -> B -> C, and D beside A. Each step reads every placement first (so all of them are
// kept), then changes the tree, then checks every placement against the composed one.
TEST(TransformPlacement, KeptPlacementFollowsEveryKindOfMove) {
    test::TestRuntime rt;
    auto make = [](const char* name, Transform* parent) {
        Transform* t = GameObject::Create(name)->GetTransform();
        t->SetParent(parent, false);
        return t;
    };
    Transform* root = make("Root", nullptr);
    Transform* a = make("A", root);
    Transform* b = make("B", a);
    Transform* c = make("C", b);
    Transform* d = make("D", root);
    root->SetLocalPosition({1, 2, 3});
    a->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    b->SetLocalScale({2, 1, 3});
    c->SetLocalPosition({0.5f, -1, 2});
    d->SetLocalPosition({-4, 0, 0});

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"the root moves", [&] { root->SetPosition({10, 0, -5}); }},
        {"the root turns", [&] { root->SetLocalRotation(Quaternion::Euler(30, 0, 10)); }},
        {"a middle part scales", [&] { a->SetLocalScale({0.5f, 0.5f, 0.5f}); }},
        {"the leaf moves in world space", [&] { c->SetPosition({3, 3, 3}); }},
        {"the leaf turns in world space", [&] { c->SetRotation(Quaternion::Euler(0, 45, 0)); }},
        {"a parent moves twice between reads", [&] { a->SetLocalPosition({1, 0, 0}); a->SetLocalPosition({2, 0, 0}); }},
        {"a part changes parent keeping its place", [&] { b->SetParent(d, true); }},
        {"a part changes parent keeping its local values", [&] { b->SetParent(a, false); }},
        {"a part is detached to the root", [&] { b->SetParent(nullptr, true); }},
        {"it is attached again", [&] { b->SetParent(root, false); }},
        {"the old parent moves after the part left it", [&] { a->SetLocalPosition({-7, 1, 0}); }},
        {"its object is destroyed and the children stay", [&] {
             d->DetachChildren();
             rt.World().Destroy(a->GetGameObject());
             rt.World().FlushDestroyed();
             a = nullptr;
         }},
        {"the new parent moves", [&] { root->SetLocalPosition({0, 5, 0}); }},
    };
    for (const Step& step : steps) {
        std::vector<Transform*> all = {root, a, b, c, d};
        std::erase(all, nullptr);
        for (Transform* t : all) (void)t->Position(), (void)t->Rotation(), (void)t->LossyScale();
        step.change();
        all = {root, a, b, c, d};
        std::erase(all, nullptr);
        for (Transform* t : all) {
            const std::string name = t->GetGameObject()->Name();
            EXPECT_TRUE(Near(t->Position(), ComposedPosition(t))) << step.what << ": " << name;
            EXPECT_TRUE(Near(t->Rotation(), ComposedRotation(t))) << step.what << ": " << name;
            EXPECT_TRUE(Near(t->LossyScale(), ComposedScale(t))) << step.what << ": " << name;
        }
    }
}

// A UI rect replacing an object's Transform keeps the children, and they read their placement
// through the new one.
TEST(TransformPlacement, AReplacedTransformCarriesItsChildrenAlong) {
    test::TestRuntime rt;
    GameObject* panel = GameObject::Create("Panel");
    Transform* child = GameObject::Create("Child")->GetTransform();
    child->SetParent(panel->GetTransform(), false);
    child->SetLocalPosition({1, 0, 0});
    panel->GetTransform()->SetLocalPosition({5, 0, 0});
    EXPECT_TRUE(Near(child->Position(), {6, 0, 0}));
    RectTransform* rect = panel->AddComponent<RectTransform>();
    ASSERT_EQ(child->Parent(), rect);
    rect->SetLocalPosition({7, 0, 0});
    EXPECT_TRUE(Near(child->Position(), {8, 0, 0}));
}

// What a watching module is told: each watched transform whose world placement may have changed
// since it last took the queue, once, and nothing else.
TEST(TransformWatchers, TheMovedQueueHoldsWhatMovedOnceUntilTaken) {
    test::TestRuntime rt;
    std::vector<Transform*> moved;
    auto make = [](const char* name, Transform* parent, bool watched) {
        GameObject* o = GameObject::Create(name);
        o->GetTransform()->SetParent(parent, false);
        if (watched) o->GetTransform()->AddWatcher(o->AddComponent<Watcher>());
        return o->GetTransform();
    };
    Transform* holder = make("Holder", nullptr, false);
    Transform* unit = make("Unit", holder, true);
    Transform* hitbox = make("Hitbox", unit, true);
    Transform* other = make("Other", nullptr, true);
    Transform::TakeMoved(moved);  // what building them queued

    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> queued;
    };
    const Case cases[] = {
        {"nothing moved", [] {}, {}},
        {"a watched object moves, twice", [&] { unit->SetLocalPosition({1, 0, 0}); unit->SetPosition({2, 0, 0}); },
         {"Hitbox", "Unit"}},
        {"an unwatched parent moves", [&] { holder->SetLocalRotation(Quaternion::Euler(0, 90, 0)); }, {"Hitbox", "Unit"}},
        {"it moves again after the queue was taken", [&] { holder->SetLocalPosition({0, 0, 3}); }, {"Hitbox", "Unit"}},
        {"the grandparent moves with nothing read in between",
         [&] {
             holder->SetLocalPosition({0, 0, 4});
             Transform::TakeMoved(moved);
             holder->SetLocalPosition({0, 0, 5});
         },
         {"Hitbox", "Unit"}},
        {"a leaf moves", [&] { hitbox->SetLocalScale({2, 2, 2}); }, {"Hitbox"}},
        {"a part changes parent", [&] { hitbox->SetParent(other, true); }, {"Hitbox"}},
        {"a layer changes", [&] { other->GetGameObject()->SetLayer(4); }, {"Other"}},
        {"a watcher asks", [&] { unit->Touch(); }, {"Unit"}},
        {"a moved object is destroyed before the queue is taken",
         [&] {
             other->SetLocalPosition({1, 1, 1});
             rt.World().Destroy(other->GetGameObject());
             rt.World().FlushDestroyed();
         },
         {}},
        {"an unwatched object moves", [&] { holder->GetGameObject()->SetLayer(3); }, {}},
    };
    for (const Case& c : cases) {
        c.change();
        Transform::TakeMoved(moved);
        EXPECT_EQ(Names(moved), c.queued) << c.what;
        for (Transform* t : moved) EXPECT_TRUE(Near(t->Position(), ComposedPosition(t))) << c.what;
    }
    // A watcher removed is no longer told.
    unit->RemoveWatcher(unit->GetGameObject()->GetComponent<Watcher>());
    unit->SetLocalPosition({9, 9, 9});
    Transform::TakeMoved(moved);
    EXPECT_EQ(Names(moved), std::vector<std::string>{});
}

// Moves, reads of some parts only, new parents and queue takes in a seeded random order over a
// small tree: a mark may skip the parts below a transform only while all of them are still marked,
// so every read must still equal the composed placement, and every watched part whose placement
// changed must be in the queue when it is taken.
TEST(TransformPlacement, PartialReadsBetweenMovesNeverLeaveAPartStale) {
    test::TestRuntime rt;
    std::vector<Transform*> parts;
    for (int i = 0; i < 9; ++i) {
        GameObject* o = GameObject::Create("P" + std::to_string(i));
        // A unit's shape: 0 holds 1 and 2, 1 holds 3 and 4, 3 holds 5; 6 holds 7 and 8.
        const int parent[] = {-1, 0, 0, 1, 1, 3, -1, 6, 6};
        if (parent[i] >= 0) o->GetTransform()->SetParent(parts[size_t(parent[i])], false);
        if (i % 2 == 1) o->GetTransform()->AddWatcher(o->AddComponent<Watcher>());
        parts.push_back(o->GetTransform());
    }
    std::vector<Transform*> moved;
    Transform::TakeMoved(moved);
    std::vector<Vector3> takenAt(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) takenAt[i] = ComposedPosition(parts[i]);

    // First the plain case: a unit moved each frame, its own placement read in between, one of
    // its parts read only now and then.
    Transform* unit = parts[1];
    Transform* part = parts[5];
    for (int frame = 0; frame < 4; ++frame) {
        unit->SetLocalPosition({float(frame), 0, 0});
        (void)unit->Position();
        unit->SetLocalPosition({float(frame), 0, 1});
        if (frame % 2 == 1) {
            EXPECT_TRUE(Near(part->Position(), ComposedPosition(part))) << "frame " << frame;
        }
    }

    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int step = 0; step < 2000; ++step) {
        Transform* t = parts[next(uint32_t(parts.size()))];
        const float v = float(next(100)) * 0.1f - 5.0f;
        switch (next(7)) {
            case 0: t->SetLocalPosition({v, 0, -v}); break;
            case 1: t->SetPosition({0, v, 1}); break;
            case 2: t->SetLocalRotation(Quaternion::Euler(0, v * 30, 0)); break;
            case 3: t->SetLocalScale({1, 1 + std::abs(v) * 0.1f, 1}); break;
            case 4: {  // a new parent that is not below it, or the root
                Transform* p = parts[next(uint32_t(parts.size()))];
                if (p->IsChildOf(t)) p = nullptr;
                t->SetParent(p, next(2) == 0);
                break;
            }
            case 5: {  // the queue: every watched part whose placement changed since the last take
                Transform::TakeMoved(moved);
                for (size_t i = 0; i < parts.size(); ++i) {
                    const bool watched = !parts[i]->Watchers().empty();
                    const Vector3 now = ComposedPosition(parts[i]);
                    const bool queued = std::find(moved.begin(), moved.end(), parts[i]) != moved.end();
                    if (watched && !Near(now, takenAt[i])) {
                        EXPECT_TRUE(queued) << "step " << step << ": P" << i;
                    }
                    if (queued || !watched) takenAt[i] = now;
                }
                break;
            }
            default:
                ASSERT_TRUE(Near(t->Position(), ComposedPosition(t))) << "step " << step << ": " << t->GetGameObject()->Name();
                ASSERT_TRUE(Near(t->Rotation(), ComposedRotation(t))) << "step " << step;
                ASSERT_TRUE(Near(t->LossyScale(), ComposedScale(t))) << "step " << step;
        }
    }
}

// A transform never goes under itself or one of its own descendants (the tree would lose its
// root, with an error); a leaf may go anywhere else, however deep the new parent sits. The cases
// run in order on one tree: Root -> Mid -> Tip, and Leaf apart.
TEST(TransformParent, ACycleIsRefusedAndALeafGoesUnderAnyOtherTransform) {
    test::TestRuntime rt;
    LogCapture log;
    Transform* root = GameObject::Create("Root")->GetTransform();
    Transform* mid = GameObject::Create("Mid")->GetTransform();
    Transform* tip = GameObject::Create("Tip")->GetTransform();
    Transform* leaf = GameObject::Create("Leaf")->GetTransform();
    mid->SetParent(root, false);
    tip->SetParent(mid, false);
    struct Case {
        Transform* child;
        Transform* parent;
        Transform* parentAfter;
    };
    const Case cases[] = {
        {leaf, leaf, nullptr},  // a leaf under itself
        {mid, mid, root},       // a parent under itself
        {mid, tip, root},       // a parent under its own child
        {root, tip, nullptr},   // the root under its deepest descendant
        {leaf, tip, tip},       // a leaf under the end of the chain
        {root, leaf, nullptr},  // the root under that leaf, now its descendant
    };
    for (const Case& c : cases) {
        log.Clear();
        c.child->SetParent(c.parent, false);
        EXPECT_EQ(c.child->Parent(), c.parentAfter) << c.child->GetGameObject()->Name() << " under " << c.parent->GetGameObject()->Name();
        EXPECT_EQ(log.Count(LogLevel::Error), c.parentAfter == c.parent ? 0 : 1);
    }
}
