// Overlaps over a changing crowd against a plain answer worked out collider by collider: random
// crowds of capsules (kinematic and dynamic), loot spheres (some triggers) and turned crates,
// moved, turned, re-layered, switched to triggers, disabled, destroyed and made between rounds
// of sphere, box (plain and turned) and capsule queries with random masks and trigger choices.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {

// One collider as the test made it, to work out the plain answer from.
struct Made {
    ColliderShape shape = ColliderShape::Sphere;
    float radius = 0.5f;
    float halfSegment = 0;  // capsule: half its inner segment, along its local y
    Vector3 center{};       // shape centre in the collider's frame
    Vector3 half{};         // box half extents
    int layer = 0;
    bool trigger = false;
    bool enabled = true;
    bool dynamic = false;
    // A dynamic body's broadphase box is refreshed at the start of a step, so it lags the body by
    // what the step moved it: within that much of the boundary it may be missed.
    float lag = 0;
};

float SqrPointSegment(Vector3 p, Vector3 a, Vector3 b) {
    const Vector3 ab = b - a;
    const float len2 = ab.SqrMagnitude();
    const float t = len2 > 0 ? std::clamp(Vector3::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return (a + ab * t - p).SqrMagnitude();
}

float SqrPointBox(Vector3 p, Vector3 centre, Quaternion turn, Vector3 half) {
    const Vector3 local = turn.Inverse() * (p - centre);
    const Vector3 out{std::max(std::abs(local.x) - half.x, 0.0f), std::max(std::abs(local.y) - half.y, 0.0f),
                      std::max(std::abs(local.z) - half.z, 0.0f)};
    return out.SqrMagnitude();
}

// Least distance from the segment ab to a shape given by its distance from a point, sampled
// finely along the segment (within 0.005 of the true least for the lengths used here).
template <class Distance>
float SegmentDistance(Vector3 a, Vector3 b, Distance&& distance) {
    float best = 1e30f;
    for (int i = 0; i <= 1000; ++i) best = std::min(best, distance(a + (b - a) * (float(i) / 1000.0f)));
    return best;
}

// Separation of two turned boxes along the 15 axes that can part them (> 0: apart).
float BoxBoxSeparation(Vector3 ca, Quaternion ra, Vector3 ha, Vector3 cb, Quaternion rb, Vector3 hb) {
    const Vector3 ua[3] = {ra * Vector3{1, 0, 0}, ra * Vector3{0, 1, 0}, ra * Vector3{0, 0, 1}};
    const Vector3 ub[3] = {rb * Vector3{1, 0, 0}, rb * Vector3{0, 1, 0}, rb * Vector3{0, 0, 1}};
    const float ea[3] = {ha.x, ha.y, ha.z}, eb[3] = {hb.x, hb.y, hb.z};
    std::vector<Vector3> axes(ua, ua + 3);
    axes.insert(axes.end(), ub, ub + 3);
    for (const Vector3& x : ua)
        for (const Vector3& y : ub) axes.push_back(Vector3::Cross(x, y));
    float best = -1e30f;
    for (Vector3 axis : axes) {
        const float len = axis.Magnitude();
        if (len < 1e-4f) continue;
        axis = axis * (1.0f / len);
        float ra2 = 0, rb2 = 0;
        for (int i = 0; i < 3; ++i) {
            ra2 += ea[i] * std::abs(Vector3::Dot(ua[i], axis));
            rb2 += eb[i] * std::abs(Vector3::Dot(ub[i], axis));
        }
        best = std::max(best, std::abs(Vector3::Dot(cb - ca, axis)) - ra2 - rb2);
    }
    return best;
}

enum class Query { Sphere, Box, TurnedBox, Capsule };

struct QueryShape {
    Query kind = Query::Sphere;
    Vector3 centre{}, half{}, p0{}, p1{};
    Quaternion turn{};
    float radius = 0;
};

// How far the collider's shape is from the query's (<= 0: they overlap); shapes whose bounding
// spheres are apart are answered by that distance.
float Gap(const QueryShape& q, const Made& m, const Pose& pose) {
    const Vector3 c = pose.position + pose.rotation * m.center;
    const float reach = m.shape == ColliderShape::Box ? m.half.Magnitude() : m.radius + m.halfSegment;
    const Vector3 qc = q.kind == Query::Capsule ? (q.p0 + q.p1) * 0.5f : q.centre;
    const float qreach = q.kind == Query::Capsule   ? Vector3::Distance(q.p0, q.p1) * 0.5f + q.radius
                         : q.kind == Query::Sphere ? q.radius
                                                   : q.half.Magnitude();
    if (const float apart = Vector3::Distance(c, qc) - reach - qreach; apart > 0.1f) return apart;
    const Vector3 up = pose.rotation * Vector3{0, 1, 0};
    const Vector3 a = c - up * m.halfSegment, b = c + up * m.halfSegment;
    const bool round = m.shape != ColliderShape::Box;
    auto fromQuery = [&](Vector3 p) {
        if (q.kind == Query::Sphere) return Vector3::Distance(p, q.centre) - q.radius;
        if (q.kind == Query::Capsule) return std::sqrt(SqrPointSegment(p, q.p0, q.p1)) - q.radius;
        return std::sqrt(SqrPointBox(p, q.centre, q.turn, q.half));
    };
    if (round) {
        const float d = m.shape == ColliderShape::Sphere ? fromQuery(c) : SegmentDistance(a, b, fromQuery);
        return d - m.radius;
    }
    auto fromBox = [&](Vector3 p) { return std::sqrt(SqrPointBox(p, c, pose.rotation, m.half)); };
    if (q.kind == Query::Sphere) return fromBox(q.centre) - q.radius;
    if (q.kind == Query::Capsule) return SegmentDistance(q.p0, q.p1, fromBox) - q.radius;
    return BoxBoxSeparation(q.centre, q.turn, q.half, c, pose.rotation, m.half);
}

int Overlap(PhysicsWorld& world, const QueryShape& q, ColliderId* out, int capacity, uint32_t mask, TriggerQuery t) {
    switch (q.kind) {
        case Query::Sphere: return world.OverlapSphere(q.centre, q.radius, out, capacity, mask, t);
        case Query::Box:
        case Query::TurnedBox: return world.OverlapBox(q.centre, q.half, q.turn, out, capacity, mask, t);
        case Query::Capsule: return world.OverlapCapsule(q.p0, q.p1, q.radius, out, capacity, mask, t);
    }
    return 0;
}

// Two worlds driven alike, so the order of results can be compared between them too.
struct Crowds {
    PhysicsWorld worlds[2];
    std::map<uint64_t, Made> made;  // by id key; the ids match in both worlds
    std::vector<ColliderId> ids;
    std::mt19937 random;

    explicit Crowds(unsigned seed) : random(seed) {}

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); }
    Vector3 Spot() { return {Uniform(-10, 10), 0, Uniform(-10, 10)}; }

    void Make() {
        ColliderDef d = DefaultColliderDef();
        Made m;
        const int kind = int(random() % 10);
        if (kind < 6) {  // an enemy
            d.shape = m.shape = ColliderShape::Capsule;
            d.radius = m.radius = Uniform(0.3f, 0.7f);
            d.height = 2 * d.radius + Uniform(0.0f, 1.5f);
            m.halfSegment = (d.height - 2 * d.radius) / 2;
            d.center = m.center = {0, d.height / 2, 0};
            d.layer = m.layer = 9;
            m.dynamic = random() % 4 == 0;
        } else if (kind < 9) {  // loot
            d.radius = m.radius = Uniform(0.2f, 0.5f);
            d.layer = m.layer = 7;
            d.isTrigger = m.trigger = random() % 2 == 0;
            d.triggerListener = false;
        } else {  // a crate
            d.shape = m.shape = ColliderShape::Box;
            d.halfExtents = m.half = {Uniform(0.3f, 1.0f), Uniform(0.3f, 1.0f), Uniform(0.3f, 1.0f)};
            d.center = m.center = {0, m.half.y, 0};
            d.layer = m.layer = 0;
        }
        d.position = Spot();
        d.rotation = Quaternion::Euler(0, Uniform(0, 360), 0);
        BodyDef body = DefaultBodyDef();
        body.useGravity = false;
        body.velocity = {Uniform(-3, 3), 0, Uniform(-3, 3)};
        body.freezeRotationX = body.freezeRotationZ = true;
        ColliderId id{};
        for (PhysicsWorld& w : worlds) {
            id = w.CreateCollider(d);
            if (m.dynamic) w.AttachBody(id, body);
        }
        made[id.Key()] = m;
        ids.push_back(id);
    }

    // A round of what a fight does to its colliders between queries.
    void Shake() {
        for (size_t i = 0; i < ids.size(); ++i) {
            Made& m = made[ids[i].Key()];
            const int roll = int(random() % 40);
            if (roll < 12) {
                Pose pose = worlds[0].GetPose(ids[i]);
                pose.position = pose.position + Vector3{Uniform(-0.6f, 0.6f), 0, Uniform(-0.6f, 0.6f)};
                if (roll < 2) pose.position = Spot();  // a jump
                if (roll < 4) pose.rotation = Quaternion::Euler(Uniform(-40, 40), Uniform(0, 360), Uniform(-40, 40));
                for (PhysicsWorld& w : worlds) w.SetPose(ids[i], pose);
                m.lag = 0;
            } else if (roll == 12) {
                m.layer = m.layer == 9 ? 10 : 9;
                for (PhysicsWorld& w : worlds) w.SetLayer(ids[i], m.layer);
            } else if (roll == 13 && m.shape == ColliderShape::Sphere) {
                m.trigger = !m.trigger;
                for (PhysicsWorld& w : worlds) w.SetTrigger(ids[i], m.trigger);
            } else if (roll == 14) {
                m.enabled = !m.enabled;
                for (PhysicsWorld& w : worlds) w.SetEnabled(ids[i], m.enabled);
            } else if (roll == 15) {
                for (PhysicsWorld& w : worlds) w.DestroyCollider(ids[i]);
                made.erase(ids[i].Key());
                ids[i] = ids.back();
                ids.pop_back();
                --i;
            }
        }
        for (int i = int(random() % 6); i > 0; --i) Make();
        if (random() % 2 == 0) {
            std::vector<Vector3> before;
            for (ColliderId id : ids) before.push_back(worlds[0].GetPose(id).position);
            for (PhysicsWorld& w : worlds) w.Step(0.02f);
            for (size_t i = 0; i < ids.size(); ++i)
                made[ids[i].Key()].lag = Vector3::Distance(before[i], worlds[0].GetPose(ids[i]).position);
        }
    }

    QueryShape RandomQuery(Query kind) {
        QueryShape q;
        q.kind = kind;
        q.centre = Spot() + Vector3{0, Uniform(0.0f, 1.5f), 0};
        q.radius = Uniform(0.5f, 6.0f);
        q.half = {Uniform(0.5f, 4.0f), Uniform(0.3f, 1.5f), Uniform(0.5f, 4.0f)};
        if (kind == Query::TurnedBox) q.turn = Quaternion::Euler(Uniform(-30, 30), Uniform(0, 360), Uniform(-30, 30));
        q.p0 = q.centre;
        q.p1 = q.centre + Vector3{Uniform(-5, 5), Uniform(-1, 1), Uniform(-5, 5)};
        q.radius = kind == Query::Capsule ? Uniform(0.3f, 2.0f) : q.radius;
        return q;
    }
};

class PhysicsOverlapCrowd : public ::testing::TestWithParam<Query> {};

// Within this of the boundary either answer is taken (the plain answer samples segments, and
// Bullet's box pair test keeps a small margin).
constexpr float kHair = 0.04f;

// Each query finds every collider on its mask's layers whose shape overlaps it (within a hair of
// the boundary either answer is taken), respecting triggers, disabled and destroyed colliders and
// where dynamic bodies stepped to; a smaller buffer keeps the first results of a larger one; two
// worlds driven alike answer in the same order.
TEST_P(PhysicsOverlapCrowd, MatchesThePlainAnswerThroughAChangingCrowd) {
    for (unsigned seed : {1u, 2u, 3u}) {
        Crowds crowds(seed);
        for (int i = 0; i < 160; ++i) crowds.Make();
        for (int round = 0; round < 25; ++round) {
            crowds.Shake();
            for (int n = 0; n < 8; ++n) {
                const QueryShape q = crowds.RandomQuery(GetParam());
                const uint32_t masks[] = {kAllLayers, 1u << 9, (1u << 9) | (1u << 10), 1u << 7, (1u << 0) | (1u << 7)};
                const uint32_t mask = masks[crowds.random() % 5];
                const TriggerQuery triggers = crowds.random() % 2 ? TriggerQuery::Include : TriggerQuery::Ignore;
                std::vector<ColliderId> found(400), again(400), few(5);
                const int count = Overlap(crowds.worlds[0], q, found.data(), 400, mask, triggers);
                ASSERT_EQ(Overlap(crowds.worlds[1], q, again.data(), 400, mask, triggers), count);
                for (int i = 0; i < count; ++i) ASSERT_EQ(found[size_t(i)], again[size_t(i)]) << "order differs at " << i;
                const int fewCount = Overlap(crowds.worlds[0], q, few.data(), 5, mask, triggers);
                ASSERT_EQ(fewCount, std::min(count, 5));
                for (int i = 0; i < fewCount; ++i) ASSERT_EQ(few[size_t(i)], found[size_t(i)]);

                std::map<uint64_t, bool> reported;
                for (int i = 0; i < count; ++i) {
                    ASSERT_FALSE(reported[found[size_t(i)].Key()]) << "reported twice";
                    reported[found[size_t(i)].Key()] = true;
                }
                for (ColliderId id : crowds.ids) {
                    const Made& m = crowds.made[id.Key()];
                    const bool counts = m.enabled && (mask & (1u << m.layer)) != 0 &&
                                        !(m.trigger && triggers == TriggerQuery::Ignore);
                    const float gap = Gap(q, m, crowds.worlds[0].GetPose(id));
                    const bool got = reported.count(id.Key()) != 0;
                    if (!counts) {
                        ASSERT_FALSE(got) << "seed " << seed << " round " << round << ": filtered collider reported";
                    } else if (gap < -kHair - m.lag) {
                        ASSERT_TRUE(got) << "seed " << seed << " round " << round << ": overlapping collider missed, gap "
                                         << gap;
                    } else if (gap > kHair) {
                        ASSERT_FALSE(got) << "seed " << seed << " round " << round << ": collider " << gap
                                          << " away reported";
                    }
                    reported.erase(id.Key());
                }
                ASSERT_TRUE(reported.empty()) << "a destroyed collider reported";
            }
        }
    }
}

std::string QueryName(const ::testing::TestParamInfo<Query>& info) {
    static const char* const kNames[] = {"Sphere", "Box", "TurnedBox", "Capsule"};
    return kNames[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Queries, PhysicsOverlapCrowd,
                         ::testing::Values(Query::Sphere, Query::Box, Query::TurnedBox, Query::Capsule), QueryName);

}  // namespace
