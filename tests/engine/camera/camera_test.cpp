/*
 * Checks camera projection, noise and the virtual camera rig against numbers worked out by hand.
 * The rig tests share one pattern: create cameras from a definition, change targets, priorities or
 * switches, step the rig with Update, then read the output, which shows a change once the next
 * Update has run. Update takes a game time step and a real time step, and these differ in the time
 * scale test alone. Within one update a camera is placed first, then aimed, then shaken.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/camera/CameraProjection.h"
#include "engine/camera/VirtualCameraRig.h"
#include "engine/core/Log.h"
#include "engine/data/FieldCodecs.h"

using namespace engine;

namespace {
// Takes the part of the offset that runs along the ray away from it, leaving the perpendicular
// part. This holds for a direction of unit length, which the round trip test checks before it
// calls here.
float DistanceToRay(const CameraRay& ray, Vector3 p) {
    Vector3 d = p - ray.origin;
    return (d - ray.direction * Vector3::Dot(d, ray.direction)).Magnitude();
}
// Sixty of these steps make one second, which the damping and blend tests count on.
constexpr float kFrame = 1.0f / 60;
}  // namespace

TEST(CameraProjection, WorldToScreenAndScreenToRayRoundTrip) {
    for (bool ortho : {false, true}) {
        CameraProjection cam;
        cam.fieldOfView = 40;
        cam.pixelWidth = 720;
        cam.pixelHeight = 1280;
        cam.position = {3, 20, -12};
        cam.rotation = Quaternion::Euler(55, 10, 0);
        cam.orthographicSize = 8;
        cam.orthographic = ortho;
        // A point on the view axis must land on the middle pixel, 720 / 2 and 1280 / 2, with its
        // distance along the axis as z.
        Vector3 centre = cam.WorldToScreenPoint(cam.position + cam.Forward() * 15);
        EXPECT_NEAR(centre.x, 360, 1e-2f);
        EXPECT_NEAR(centre.y, 640, 1e-2f);
        EXPECT_NEAR(centre.z, 15, 1e-3f);
        Vector3 points[] = {{0, 0, 0}, {5, 0, 4}, {-6, 1, 10}, {2, -1, -3}, {8, 3, 2}};
        for (Vector3 p : points) {
            Vector3 s = cam.WorldToScreenPoint(p);
            // A point behind the camera has no meaningful pixel, so the checks after this one
            // would prove nothing.
            ASSERT_GT(s.z, 0);
            CameraRay ray = cam.ScreenPointToRay(s);
            EXPECT_NEAR(ray.direction.Magnitude(), 1, 1e-5f);
            EXPECT_LT(DistanceToRay(ray, p), 1e-3f) << ortho << " " << p.x << "," << p.y << "," << p.z;
            // The z from WorldToScreenPoint serves as the depth here, so the whole result has to
            // be passed back, not just x and y.
            Vector3 back = cam.ScreenToWorldPoint(s);
            EXPECT_LT((back - p).Magnitude(), 1e-3f);
            // The ray starts on the near plane.
            EXPECT_NEAR(Vector3::Dot(ray.origin - cam.position, cam.Forward()), cam.nearClip, 1e-4f);
        }
    }
}

TEST(CameraProjection, ScreenOriginIsBottomLeftInPixels) {
    CameraProjection cam;
    cam.pixelWidth = 1000;
    cam.pixelHeight = 500;
    cam.fieldOfView = 90;  // top edge at 45 degrees up
    // The aspect is 1000 / 500 = 2. At depth 10 a 45 degree half angle reaches 10 up, and so 20
    // sideways, which makes this point the exact corner.
    Vector3 topRight = cam.WorldToScreenPoint({2 * 10, 10, 10});
    EXPECT_NEAR(topRight.x, 1000, 1e-2f);
    EXPECT_NEAR(topRight.y, 500, 1e-2f);
    Vector3 bottomLeft = cam.WorldToScreenPoint({-20, -10, 10});
    EXPECT_NEAR(bottomLeft.x, 0, 1e-2f);
    EXPECT_NEAR(bottomLeft.y, 0, 1e-2f);
}

TEST(CameraNoise, SmoothNoiseStaysInRangeAndIsContinuous) {
    float lo = 0, hi = 0;
    for (int i = -20000; i < 20000; ++i) {
        // Covers about -274 to 274, so negative inputs are tested as well.
        float x = i * 0.0137f;
        float v = SmoothNoise(x, 7);
        ASSERT_LE(std::fabs(v), 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        // A step of 0.001 may move the value by less than 0.02, so a jump between neighbouring
        // noise cells would show.
        EXPECT_LT(std::fabs(SmoothNoise(x + 1e-3f, 7) - v), 0.02f);
    }
    EXPECT_LT(lo, -0.5f);  // it uses its range
    EXPECT_GT(hi, 0.5f);
}

TEST(VirtualCamera, ShakeStaysWithinTheScaledAmplitude) {
    VirtualCameraRig rig;
    VirtualCameraDef def = VirtualCameraDef::Defaults();
    def.name = "level";
    // Without damping the camera sits exactly at target plus offset, so any deviation comes from
    // the noise.
    def.damping = {0, 0, 0};
    RigCamera& cam = *rig.Get(rig.Create(def));
    cam.SetFollowTarget(Vector3{1, 0, 2});
    NoiseProfile profile;
    LoadContext shake("shake.json");
    FieldCodec<NoiseProfile>::Read(nlohmann::json::parse(R"({
        "position": {"x": [{"amplitude": 0.3, "frequency": 7}, {"amplitude": 0.2, "frequency": 19}],
                     "y": [{"amplitude": 1, "frequency": 3}]},
        "rotation": {"z": [{"amplitude": 2, "frequency": 5}]}})"), profile, shake);
    // Amplitudes on one axis add up, 0.3 + 0.2 = 0.5 for x. The z axis has no position noise, and
    // the rotation noise does not count.
    EXPECT_EQ(profile.PositionBound(), (Vector3{0.5f, 1, 0}));
    cam.AddNoise(profile);
    cam.SetNoiseGains(0, 0);  // at rest, as the shaker leaves it
    rig.Update(kFrame, kFrame);
    EXPECT_EQ(cam.NoiseOffset(), Vector3{});
    // The target {1, 0, 2} plus the default follow offset {0, 10, -10}.
    EXPECT_EQ(rig.Output().position, (Vector3{1, 10, -8}));

    const float gain = 2;
    cam.SetNoiseGains(gain, 3);
    float maxX = 0, maxY = 0;
    // The first gain alone scales the bound, to 1 in x and 2 in y; the second gain of 3 must not
    // widen it.
    Vector3 bound = profile.PositionBound() * gain;
    for (int i = 0; i < 600; ++i) {
        rig.Update(kFrame, kFrame);
        Vector3 off = cam.NoiseOffset();
        ASSERT_LE(std::fabs(off.x), bound.x + 1e-5f);
        ASSERT_LE(std::fabs(off.y), bound.y + 1e-5f);
        ASSERT_EQ(off.z, 0);
        ASSERT_LE((rig.Output().position - Vector3{1, 10, -8}).Magnitude(), bound.Magnitude() + 1e-4f);
        maxX = std::max(maxX, std::fabs(off.x));
        maxY = std::max(maxY, std::fabs(off.y));
    }
    // Noise stuck at zero would pass all the upper limits above, so the peaks must also reach a
    // fair share of the bound.
    EXPECT_GT(maxX, 0.3f * bound.x);  // it does shake
    EXPECT_GT(maxY, 0.3f * bound.y);
    cam.SetNoiseGains(0, 0);
    rig.Update(kFrame, kFrame);
    EXPECT_EQ(rig.Output().position, (Vector3{1, 10, -8}));
}

TEST(VirtualCamera, FollowsWithDampingAndExtensionsRewriteAfterTheBody) {
    VirtualCameraRig rig;
    VirtualCameraDef def = VirtualCameraDef::Defaults();
    def.followOffset = {0, 5, -5};
    def.damping = {1, 1, 1};
    RigCamera& cam = *rig.Get(rig.Create(def));
    cam.SetFollowTarget(Vector3{0, 0, 0});
    rig.Update(kFrame, kFrame);  // first update places without damping
    EXPECT_EQ(cam.State().position, (Vector3{0, 5, -5}));
    cam.SetFollowTarget(Vector3{10, 0, 0});
    for (int i = 0; i < 60; ++i) rig.Update(kFrame, kFrame);
    EXPECT_NEAR(cam.State().position.x, 9.9f, 1e-2f);  // 99% of the gap in the damping time
    cam.damping = {0, 0, 0};
    rig.Update(kFrame, kFrame);
    EXPECT_NEAR(cam.State().position.x, 10, 1e-5f);

    // A height lock keeps y at 10; aiming happens from the locked place.
    std::vector<CameraStage> stages;
    // The callback runs once per stage and writes to a local vector by reference, so it must be
    // removed before that vector goes away.
    int lock = cam.AddExtension([&](CameraStage stage, CameraState& state, float) {
        stages.push_back(stage);
        // Changing the height at the Body stage lets the Aim stage that follows work from the new
        // place.
        if (stage == CameraStage::Body) state.position.y = 10;
    });
    cam.SetLookAtTarget(Vector3{10, 0, 0});
    rig.Update(kFrame, kFrame);
    EXPECT_EQ(stages, (std::vector<CameraStage>{CameraStage::Body, CameraStage::Aim, CameraStage::Noise}));
    EXPECT_EQ(rig.Output().position, (Vector3{10, 10, -5}));
    Vector3 forward = rig.Output().rotation * Vector3::Forward();
    // Aiming from the unlocked height of 5 would give a dot product of about 0.95, well outside
    // the tolerance.
    Vector3 expected = (Vector3{10, 0, 0} - Vector3{10, 10, -5}).Normalized();
    EXPECT_NEAR(Vector3::Dot(forward, expected), 1, 1e-5f);
    cam.RemoveExtension(lock);
    rig.Update(kFrame, kFrame);
    // The locked height does not leak into the next update: the body is placed afresh at target
    // plus offset.
    EXPECT_NEAR(rig.Output().position.y, 5, 1e-5f);
}

TEST(VirtualCameraRig, HighestPriorityDrivesTheOutputAndTiesGoToTheLatest) {
    VirtualCameraRig rig;
    auto make = [&](const char* name, int priority, Vector3 at) {
        VirtualCameraDef d = VirtualCameraDef::Defaults();
        d.name = name;
        d.priority = priority;
        d.position = at;
        return rig.Create(d);
    };
    VirtualCameraId a = make("a", 10, {1, 0, 0});
    VirtualCameraId b = make("b", 10, {2, 0, 0});
    rig.Update(kFrame, kFrame);
    EXPECT_EQ(rig.Live(), b);  // same priority: the later one
    rig.Get(a)->priority = 20;
    rig.Update(kFrame, kFrame);
    EXPECT_EQ(rig.Live(), a);
    EXPECT_EQ(rig.Output().position, (Vector3{1, 0, 0}));
    rig.SetEnabled(a, false);
    rig.Update(kFrame, kFrame);
    EXPECT_EQ(rig.Live(), b);
    VirtualCameraId c = make("c", 10, {3, 0, 0});
    rig.SetEnabled(b, false);
    rig.SetEnabled(b, true);  // re-enabling makes b the latest again
    rig.Update(kFrame, kFrame);
    EXPECT_EQ(rig.Live(), b);
    rig.Destroy(b);
    EXPECT_FALSE(rig.IsValid(b));
    EXPECT_EQ(rig.Get(b), nullptr);
    rig.Update(kFrame, kFrame);
    EXPECT_EQ(rig.Live(), c);
    VirtualCameraId d = make("d", 0, {});
    // Both ids share an index, so an id must carry more than its slot for the old one to be told
    // apart.
    EXPECT_EQ(d.index, b.index);  // slot reused, old id stays invalid
    EXPECT_FALSE(rig.IsValid(b));
}

TEST(VirtualCameraRig, BlendsBetweenCamerasAndCanIgnoreTimeScale) {
    VirtualCameraRig rig;
    rig.blendTime = 1;
    VirtualCameraDef d = VirtualCameraDef::Defaults();
    d.position = {0, 0, 0};
    VirtualCameraId a = rig.Create(d);
    d.position = {10, 0, 0};
    // Starts switched off, so that the first camera is live alone and enabling this one later
    // begins the blend.
    d.enabled = false;
    VirtualCameraId b = rig.Create(d);
    rig.Update(kFrame, kFrame);
    EXPECT_EQ(rig.Output().position, Vector3{});  // the first camera cuts in
    rig.SetEnabled(b, true);
    rig.Update(kFrame, kFrame);
    EXPECT_TRUE(rig.IsBlending());
    for (int i = 0; i < 30; ++i) rig.Update(kFrame, kFrame);
    // About 31 of the 60 frames of a one second blend have passed, so x is near the middle of 0
    // and 10.
    EXPECT_NEAR(rig.Output().position.x, 5, 0.3f);
    // Game time stopped: the blend waits, unless the driver runs on real time.
    rig.Update(0, kFrame);
    float x = rig.Output().position.x;
    for (int i = 0; i < 60; ++i) rig.Update(0, kFrame);
    EXPECT_EQ(rig.Output().position.x, x);
    rig.ignoreTimeScale = true;
    // With the 31 frames before the pause this makes about 62, just past the 60 the blend needs.
    for (int i = 0; i < 31; ++i) rig.Update(0, kFrame);
    EXPECT_FALSE(rig.IsBlending());
    EXPECT_EQ(rig.Output().position, (Vector3{10, 0, 0}));
    (void)a;
}
