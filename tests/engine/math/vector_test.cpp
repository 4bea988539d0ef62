/*
 * Pins the vector and quaternion maths to worked numbers, with +x as right, +y as up and +z as
 * forward in a left-handed frame. Vector3 angles and blends come first; the rotation tests then
 * build quaternions from Euler angles, axes or directions and apply them to known vectors, and the
 * blend tests move between two rotations. Rotations are compared by the angle between them through
 * ExpectSameRotation, because a quaternion and its negation differ in every nonzero component yet
 * turn alike. Zero, parallel and opposite inputs are mixed in, since they leave a direction or an
 * axis undefined.
 */
#include <gtest/gtest.h>

#include "engine/math/Mathf.h"
#include "engine/math/Vector.h"

using namespace engine;

namespace {

// The tolerance applies to each axis on its own, so the distance between the two points may
// slightly exceed it.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Two quaternions are the same rotation when q == p or q == -p.
void ExpectSameRotation(Quaternion a, Quaternion b, float degrees = 0.01f) {
    // A NaN angle fails here as well, because it compares false with the limit.
    EXPECT_LT(Quaternion::Angle(a, b), degrees)
        << "(" << a.x << "," << a.y << "," << a.z << "," << a.w << ") vs (" << b.x << "," << b.y
        << "," << b.z << "," << b.w << ")";
}

}  // namespace

TEST(Vector3Helpers, AnglesAndSignedAnglesAreLeftHanded) {
    EXPECT_NEAR(Vector3::Angle(Vector3::Forward(), Vector3::Right()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle(Vector3::Forward(), Vector3::Back()), 180.0f, 1e-4f);
    // A zero vector has no direction, so the agreed answer is 0 and not NaN.
    EXPECT_EQ(Vector3::Angle(Vector3::Forward(), Vector3::Zero()), 0.0f);
    // atan(0.001) is 0.001 radians, or 0.0572958 degrees. The cosine differs from 1 by only 5e-7,
    // so a float acos of the dot product would be off by more than this tolerance allows.
    EXPECT_NEAR(Vector3::Angle(Vector3(1, 0, 0), Vector3(1, 0.001f, 0)), 0.0572958f, 1e-5f);
    // Turning +90 about up takes forward to right, so that signed angle is positive.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Left(), Vector3::Up()), -90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::Angle(Vector2(1, 0), Vector2(-1, 1)), 135.0f, 1e-4f);
}

TEST(Vector3Helpers, ProjectionReflectionAndClamp) {
    // The normal has length 2, so its squared length must be divided out: the dot product 10 over
    // 4 gives 2.5, and 2.5 * (0, 2, 0) removes (0, 5, 0).
    EXPECT_EQ(Vector3::ProjectOnPlane(Vector3(3, 5, -2), Vector3(0, 2, 0)), Vector3(3, 0, -2));
    // A zero normal defines no plane, so the vector comes back as it was.
    EXPECT_EQ(Vector3::ProjectOnPlane(Vector3(3, 5, -2), Vector3::Zero()), Vector3(3, 5, -2));
    EXPECT_EQ(Vector3::Project(Vector3(3, 5, -2), Vector3(0, 2, 0)), Vector3(0, 5, 0));
    EXPECT_EQ(Vector3::Reflect(Vector3(1, -1, 0), Vector3::Up()), Vector3(1, 1, 0));
    // Length 5 is over the limit of 2.5, so each component is halved; the next check has a limit
    // above the length and changes nothing.
    EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0, 3, 4), 2.5f), Vector3(0, 1.5f, 2));
    EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0, 3, 4), 6.0f), Vector3(0, 3, 4));
    EXPECT_EQ(Vector2::ClampMagnitude(Vector2(3, 4), 1.0f), Vector2(0.6f, 0.8f));
}

TEST(Vector3Helpers, SlerpTurnsDirectionAndBlendsLength) {
    // The direction turns 45 degrees while the length goes from 2 to 4 by way of 3. A straight
    // blend would give (1, 0, 2), whose length is about 2.24.
    ExpectNear(Vector3::Slerp(Vector3(2, 0, 0), Vector3(0, 0, 4), 0.5f),
               Vector3(0.70710678f, 0, 0.70710678f) * 3.0f);
    // A blend factor of 2 is clamped to 1, giving the end vector.
    ExpectNear(Vector3::Slerp(Vector3(1, 0, 0), Vector3(0, 1, 0), 2.0f), Vector3(0, 1, 0));
    // Opposite directions still turn through a half circle rather than collapsing to zero.
    Vector3 mid = Vector3::Slerp(Vector3::Forward(), Vector3::Back(), 0.5f);
    // Many half circles join two opposite directions, so only the length and the right angle to
    // the start are fixed, not which side the turn takes.
    EXPECT_NEAR(mid.Magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Dot(mid, Vector3::Forward()), 0.0f, 1e-5f);
}

TEST(Vector3Helpers, RotateTowardsLimitsTurnAndLength) {
    // The turn limit is in radians and the length limit is separate: 45 of the 90 degrees are
    // turned, and the length grows from 1 towards 3 but stops at 2.
    Vector3 r = Vector3::RotateTowards(Vector3(1, 0, 0), Vector3(0, 0, 3), Mathf::PI / 4, 1.0f);
    EXPECT_NEAR(Vector3::Angle(r, Vector3(1, 0, 0)), 45.0f, 1e-3f);
    EXPECT_NEAR(r.Magnitude(), 2.0f, 1e-5f);
    // Limits larger than what is left must land on the target without passing it.
    EXPECT_EQ(Vector3::RotateTowards(Vector3(1, 0, 0), Vector3(0, 0, 3), 10.0f, 10.0f), Vector3(0, 0, 3));
}

TEST(QuaternionRotation, EulerAndAngleAxisRotateVectorsLeftHanded) {
    ExpectNear(Quaternion::AngleAxis(90, Vector3::Up()) * Vector3::Forward(), Vector3::Right());
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), Vector3::Down());
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::Right(), Vector3::Up());
    // Order z, then x, then y: roll first, then pitch, then yaw.
    Quaternion q = Quaternion::Euler(30, 60, 45);
    // The rightmost factor acts on a vector first, which is why the z turn is written last.
    Quaternion manual = Quaternion::AngleAxis(60, Vector3::Up()) *
                        Quaternion::AngleAxis(30, Vector3::Right()) *
                        Quaternion::AngleAxis(45, Vector3::Forward());
    ExpectSameRotation(q, manual);
}

TEST(QuaternionRotation, EulerAnglesRoundTrip) {
    // The pitches lie within 90 degrees of level. A pitch of 100 would be the same rotation as 80
    // with yaw and roll turned by 180, so it could not be expected back as given.
    const Vector3 angles[] = {
        {0, 0, 0},     {10, 20, 30},   {350, 10, 5},  {45, 270, 180}, {80, 135, 300},
        {300, 359, 1}, {89.5f, 10, 20}, {270.5f, 200, 100}, {0, 180, 0}, {5, 0, 359.5f},
    };
    for (Vector3 e : angles) {
        Quaternion q = Quaternion::Euler(e);
        Vector3 back = q.EulerAngles();
        for (float a : {back.x, back.y, back.z}) {
            EXPECT_GE(a, 0.0f);
            EXPECT_LT(a, 360.0f);
        }
        // This holds near the poles too, where yaw and roll may trade against each other and the
        // angles themselves are not compared.
        ExpectSameRotation(Quaternion::Euler(back), q, 0.05f);
        if (e.x < 89 || e.x > 271) {  // away from the poles the angles come back as given
            // DeltaAngle wraps, so 359.99 read back for 0 counts as 0.01 apart.
            EXPECT_NEAR(Mathf::DeltaAngle(back.x, e.x), 0.0f, 0.01f) << e.x << " " << e.y << " " << e.z;
            EXPECT_NEAR(Mathf::DeltaAngle(back.y, e.y), 0.0f, 0.01f) << e.x << " " << e.y << " " << e.z;
            EXPECT_NEAR(Mathf::DeltaAngle(back.z, e.z), 0.0f, 0.01f) << e.x << " " << e.y << " " << e.z;
        }
    }
    // Looking straight down or up, roll is folded into yaw.
    for (float pitch : {90.0f, -90.0f}) {
        // At a pole, yaw and roll turn about the same vertical line. At pitch 90 they subtract, 30
        // - 40 = -10, read as yaw 350; at -90 they add up to 70.
        Quaternion q = Quaternion::Euler(pitch, 30, 40);
        Vector3 back = q.EulerAngles();
        EXPECT_NEAR(Mathf::DeltaAngle(back.x, pitch), 0.0f, 0.01f) << pitch;
        EXPECT_EQ(back.z, 0.0f) << pitch;
        ExpectSameRotation(Quaternion::Euler(back), q, 0.05f);
    }
}

TEST(QuaternionRotation, LookRotationPointsForwardAndKeepsUp) {
    // None of these is vertical, because the level right axis checked below needs a heading.
    // Several are not unit length.
    const Vector3 forwards[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {1, 2, 3}, {-2, -1, 0.5f}, {0, -0.3f, -1}};
    for (Vector3 f : forwards) {
        Quaternion q = Quaternion::LookRotation(f);
        ExpectNear(q * Vector3::Forward(), f.Normalized());
        // right stays level, so up leans no further from world up than the forward demands
        EXPECT_NEAR((q * Vector3::Right()).y, 0.0f, 1e-5f);
        // An upside-down rotation would also have a level right axis; this rules it out.
        EXPECT_GT((q * Vector3::Up()).y, 0.0f);
    }
    ExpectSameRotation(Quaternion::LookRotation(Vector3::Right()), Quaternion::Euler(0, 90, 0));
    ExpectSameRotation(Quaternion::LookRotation(Vector3(0, 0, -1)), Quaternion::Euler(0, 180, 0));
    ExpectSameRotation(Quaternion::LookRotation(Vector3(0, -1, 1)), Quaternion::Euler(45, 0, 0));
    // Rolled: looking forward with up along +x.
    ExpectNear(Quaternion::LookRotation(Vector3::Forward(), Vector3::Right()) * Vector3::Up(), Vector3::Right());
    // Degenerate inputs still give a rotation that looks the right way.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
    // Forward is parallel to up here, which leaves the roll open, so only the direction is
    // checked.
    ExpectNear(Quaternion::LookRotation(Vector3::Up()) * Vector3::Forward(), Vector3::Up());
    // Round trip with Euler for a yaw and pitch.
    Quaternion aim = Quaternion::Euler(20, 135, 0);
    // This works because the roll is 0: a forward vector carries no roll.
    ExpectSameRotation(Quaternion::LookRotation(aim * Vector3::Forward()), aim);
}

TEST(QuaternionRotation, FromToRotationTurnsOneDirectionOntoAnother) {
    // Besides ordinary turns there is a pair already aligned and two opposite pairs, for which no
    // single axis is given by the directions.
    const Vector3 pairs[][2] = {{{1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, 1}}, {{0, 0, 1}, {0, 0, -1}},
                                {{1, 2, 3}, {-3, 0.5f, 2}}, {{0, 1, 0}, {0, -2, 0}}};
    for (const auto& p : pairs) {
        Quaternion q = Quaternion::FromToRotation(p[0], p[1]);
        ExpectNear(q * p[0].Normalized(), p[1].Normalized());
        // Mapping one direction onto the other would still allow an extra twist about the target.
        // Requiring the turn to equal the angle between them leaves only the shortest arc.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), q), Vector3::Angle(p[0], p[1]), 0.01f);
    }
}

TEST(QuaternionBlend, SlerpHalfwayAndShortestArc) {
    Quaternion a = Quaternion::Identity();
    Quaternion b = Quaternion::Euler(0, 90, 0);
    ExpectSameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0));
    ExpectSameRotation(Quaternion::Slerp(a, b, 7.0f), b);            // clamped
    ExpectSameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::Euler(0, 180, 0));
    // -b is the same turn; the blend still goes the short way.
    Quaternion minusB{-b.x, -b.y, -b.z, -b.w};
    // Without flipping the sign, the halfway point would lie on the long way round, at yaw -135
    // instead of 45.
    ExpectSameRotation(Quaternion::Slerp(a, minusB, 0.5f), Quaternion::Euler(0, 45, 0));
    ExpectSameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0));  // symmetric case
    Quaternion q = Quaternion::Lerp(a, b, 0.3f);
    // Blending components alone would leave a squared length of about 0.877 at 0.3, so the result
    // has to be normalized.
    EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
}

TEST(QuaternionBlend, AngleRotateTowardsNormalize) {
    Quaternion a = Quaternion::Euler(0, 10, 0);
    Quaternion b = Quaternion::Euler(0, 100, 0);
    EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(a, a), 0.0f, 1e-3f);
    // The cosine of the half angle is within 1e-7 of 1, close to float resolution. Small turns
    // must neither vanish to 0 nor be rounded coarsely.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), Quaternion::Euler(0, 0.05f, 0)), 0.05f, 1e-3f);
    // The limit is in degrees, unlike the radians of Vector3::RotateTowards: 10 + 30 = 40.
    ExpectSameRotation(Quaternion::RotateTowards(a, b, 30.0f), Quaternion::Euler(0, 40, 0));
    ExpectSameRotation(Quaternion::RotateTowards(a, b, 500.0f), b);
    Quaternion n = Quaternion::Normalize({0, 2, 0, 2});
    EXPECT_NEAR(n.y, 0.70710678f, 1e-6f);
    // Zero length cannot be divided out, so the result is the identity.
    EXPECT_EQ(Quaternion::Normalize({0, 0, 0, 0}), Quaternion::Identity());
}
