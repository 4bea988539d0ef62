/*
 * Pins down the numeric rules of Mathf: rounding, blending, stepping, angles, comparison, damping
 * and noise. Most tests compare a call with a worked value, at the edges where a plain formula
 * would go wrong, such as ties, overflow, an empty range or a zero time step. SmoothDamp is the
 * one with state: the caller owns the velocity and must pass the same variable on each step. Exact
 * comparisons are used where the result has to be exact, and tolerances elsewhere.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/math/Mathf.h"

using namespace engine;

TEST(MathfRounding, RoundHalfEvenTable) {
    struct Case {
        float in;
        int out;
    };
    // Ties go to the even neighbour, so 0.5 gives 0 while 1.5 gives 2. The values just beside 2.5
    // show that only an exact tie is treated this way. Values outside the int range stop at its
    // ends and NaN gives 0, since a plain cast would be undefined behaviour there.
    const Case cases[] = {
        {0.0f, 0},   {0.5f, 0},   {1.5f, 2},   {2.5f, 2},    {3.5f, 4},     {-0.5f, 0},
        {-1.5f, -2}, {-2.5f, -2}, {-3.5f, -4}, {2.4999998f, 2}, {2.5000002f, 3}, {-2.7f, -3},
        {1.2f, 1},   {1e9f, 1000000000}, {8388609.0f, 8388609},  // above 2^23 floats are whole
        {3e9f, INT_MAX}, {-3e9f, INT_MIN}, {INFINITY, INT_MAX}, {-INFINITY, INT_MIN}, {NAN, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::RoundHalfEven(c.in), c.out) << c.in;
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
    }
    // Round follows the same tie rule but returns a float.
    EXPECT_EQ(Mathf::Round(2.5f), 2.0f);
    EXPECT_EQ(Mathf::Round(-3.5f), -4.0f);
    EXPECT_EQ(Mathf::Round(7.25f), 7.0f);
}

TEST(MathfRounding, TruncateCutsTowardZero) {
    struct Case {
        float in;
        int out;
    };
    // The fraction is dropped whatever its size, so -2.7 gives -2 where rounding gives -3. Range
    // and NaN are handled as in rounding.
    const Case cases[] = {{2.7f, 2},   {-2.7f, -2},    {0.999f, 0},      {-0.999f, 0},
                          {5.0f, 5},   {-5.0f, -5},    {2.5f, 2},        {-2.5f, -2},
                          {3e9f, INT_MAX}, {-3e9f, INT_MIN}, {NAN, 0}};
    for (const Case& c : cases) EXPECT_EQ(Mathf::Truncate(c.in), c.out) << c.in;
    // For -2.5 floor goes down to -3, while ceil goes up to -2.
    EXPECT_EQ(Mathf::FloorToInt(-2.5f), -3);
    EXPECT_EQ(Mathf::CeilToInt(-2.5f), -2);
    EXPECT_EQ(Mathf::CeilToInt(2.1f), 3);
}

TEST(MathfBlend, LerpClampsAndUnclampedExtrapolates) {
    EXPECT_EQ(Mathf::Lerp(10.0f, 20.0f, 0.25f), 12.5f);
    EXPECT_EQ(Mathf::Lerp(10.0f, 20.0f, -1.0f), 10.0f);
    EXPECT_EQ(Mathf::Lerp(10.0f, 20.0f, 2.0f), 20.0f);
    // The range may run downwards; a factor of 1 still lands exactly on the second value.
    EXPECT_EQ(Mathf::Lerp(20.0f, 10.0f, 1.0f), 10.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(10.0f, 20.0f, 2.0f), 30.0f);
    // A negative factor goes back before the start: 10 + 10 * -0.5 = 5.
    EXPECT_EQ(Mathf::LerpUnclamped(10.0f, 20.0f, -0.5f), 5.0f);
    EXPECT_EQ(Mathf::Lerp(Vector3(0, 0, 0), Vector3(2, 4, 6), 3.0f), Vector3(2, 4, 6));
    EXPECT_EQ(Mathf::LerpUnclamped(Vector2(0, 0), Vector2(2, 4), 1.5f), Vector2(3, 6));
    EXPECT_EQ(Mathf::Lerp(Color(0, 0, 0, 0), Color(1, 1, 1, 1), 0.5f), Color(0.5f, 0.5f, 0.5f, 0.5f));
}

TEST(MathfBlend, InverseLerpClampsAndHandlesEmptyRange) {
    EXPECT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 15.0f), 0.5f);
    EXPECT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 5.0f), 0.0f);
    EXPECT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 25.0f), 1.0f);
    // A falling range works too: (12.5 - 20) / (10 - 20) = 0.75.
    EXPECT_EQ(Mathf::InverseLerp(20.0f, 10.0f, 12.5f), 0.75f);
    // Equal ends would mean dividing by zero, so the answer is fixed at 0.
    EXPECT_EQ(Mathf::InverseLerp(5.0f, 5.0f, 5.0f), 0.0f);
}

TEST(MathfSteps, MoveTowardsNeverPassesTheTarget) {
    EXPECT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_EQ(Mathf::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    // Only 1 is left to go, so the step of 3 is cut short and lands on the target.
    EXPECT_EQ(Mathf::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_EQ(Mathf::MoveTowards(10.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_EQ(Mathf::MoveTowards(5.0f, 10.0f, -1.0f), 4.0f);  // negative delta backs away
    // The limit applies to the length of the move, not to each axis. The distance is 5, so 2.5
    // covers half of it on both axes.
    EXPECT_EQ(Mathf::MoveTowards(Vector3(0, 0, 0), Vector3(3, 4, 0), 2.5f), Vector3(1.5f, 2, 0));
    EXPECT_EQ(Mathf::MoveTowards(Vector3(0, 0, 0), Vector3(3, 4, 0), 5.0f), Vector3(3, 4, 0));
    EXPECT_EQ(Vector2::MoveTowards(Vector2(0, 0), Vector2(0, 1), 7.0f), Vector2(0, 1));
}

TEST(MathfAngles, DeltaAngleAndMoveTowardsAngleGoTheShortWay) {
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350.0f, 10.0f), 20.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10.0f, 350.0f), -20.0f);
    // Half a turn is equally short both ways; the answer is +180.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0.0f, 180.0f), 180.0f);
    // Whole turns drop out: 810 degrees is two turns and 90.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0.0f, 720.0f + 90.0f), 90.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
    // The gap is only 20, so the step of 50 ends on the target as given, 10 and not 370.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 50.0f), 10.0f);
    // The result is not wrapped: 350 + 20 * 0.5 = 360, not 0.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
}

TEST(MathfWrap, RepeatAndPingPong) {
    EXPECT_FLOAT_EQ(Mathf::Repeat(7.0f, 5.0f), 2.0f);
    // A negative input wraps up into the range, -1 + 5 = 4, where fmod would keep the sign.
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1.0f, 5.0f), 4.0f);
    EXPECT_FLOAT_EQ(Mathf::Repeat(5.0f, 5.0f), 0.0f);
    // Adding 360 to such a tiny negative rounds to exactly 360 in a float, which would break the
    // rule that the result stays below the length.
    float tinyNegative = Mathf::Repeat(-1e-8f, 360.0f);
    EXPECT_GE(tinyNegative, 0.0f);
    EXPECT_LT(tinyNegative, 360.0f);
    EXPECT_FLOAT_EQ(Mathf::PingPong(0.0f, 3.0f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::PingPong(2.0f, 3.0f), 2.0f);
    // Past 3 the value turns back: 3 - (4 - 3) = 2. At 6 it is at 0 again.
    EXPECT_FLOAT_EQ(Mathf::PingPong(4.0f, 3.0f), 2.0f);
    EXPECT_FLOAT_EQ(Mathf::PingPong(6.0f, 3.0f), 0.0f);
    // Zero counts as positive, so Sign never gives 0 in these cases and is usable as a direction.
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.1f), -1.0f);
}

TEST(MathfCompare, ApproximatelyIsRelativeForLargeValuesAndTightNearZero) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));  // within 1e-6 relative
    // At this size the tolerance is about 1, so a gap of 2 is too large.
    EXPECT_FALSE(Mathf::Approximately(1e6f, 1e6f + 2.0f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));  // near zero only float noise passes
    EXPECT_TRUE(Mathf::Approximately(-3.0f, -3.0f));
    EXPECT_FALSE(Mathf::Approximately(-3.0f, 3.0f));
}

TEST(MathfSmoothDamp, ConvergesWithoutOvershootingAtFrameRates) {
    // The steps run from smooth to very coarse; 0.5 s is longer than the smoothing time of 0.3,
    // where a simple spring step could overshoot.
    for (float dt : {1.0f / 60.0f, 1.0f / 30.0f, 0.1f, 0.5f}) {
        float x = 0.0f;
        float velocity = 0.0f;
        float previous = x;
        for (int i = 0; i < 2000; ++i) {
            // SmoothDamp reads and updates velocity through the reference, so it has to live
            // outside the loop.
            x = Mathf::SmoothDamp(x, 10.0f, velocity, 0.3f, Mathf::Infinity, dt);
            ASSERT_LE(x, 10.0f) << "dt " << dt << " step " << i;
            ASSERT_GE(x, previous) << "dt " << dt << " step " << i;  // never swings back
            previous = x;
        }
        EXPECT_NEAR(x, 10.0f, 1e-3f) << dt;
    }
}

TEST(MathfSmoothDamp, ArrivingFastStopsOnTheTargetInsteadOfPassingIt) {
    // Already rushing towards the target: the spring alone would carry x past 1.
    float velocity = 50.0f;
    float x = Mathf::SmoothDamp(0.0f, 1.0f, velocity, 0.3f, Mathf::Infinity, 0.1f);
    EXPECT_EQ(x, 1.0f);
    // Stopping also clears the velocity, otherwise the next call would carry on past the target.
    EXPECT_EQ(velocity, 0.0f);
    // The vector form must stop in the same way, here while moving along negative z.
    Vector3 v(0, 0, -50);
    Vector3 p = Mathf::SmoothDamp(Vector3(0, 0, 0), Vector3(0, 0, -1), v, 0.3f, Mathf::Infinity, 0.1f);
    EXPECT_EQ(p, Vector3(0, 0, -1));
    EXPECT_EQ(v, Vector3::Zero());
}

TEST(MathfSmoothDamp, RespectsMaxSpeedAndZeroDeltaTime) {
    float velocity = 0.0f;
    float x = 0.0f;
    for (int i = 0; i < 60; ++i) {
        float before = x;
        x = Mathf::SmoothDamp(x, 1000.0f, velocity, 0.1f, 5.0f, 1.0f / 60.0f);
        // At most 5 units per second means about 0.083 in a step of 1/60 s, however far away the
        // target is. The small extra allows for float error.
        EXPECT_LE(x - before, 5.0f / 60.0f + 1e-4f);
    }
    float v = 3.0f;
    // With no time passed nothing may change, neither position nor velocity. A speed worked out as
    // distance over time would divide by zero here.
    EXPECT_EQ(Mathf::SmoothDamp(2.0f, 10.0f, v, 0.3f, Mathf::Infinity, 0.0f), 2.0f);
    EXPECT_EQ(v, 3.0f);
}

TEST(MathfSmoothDamp, VectorFollowReachesTargetWithoutOvershoot) {
    Vector3 target(3, 0, -4);
    Vector3 p(0, 0, 0);
    Vector3 velocity;
    for (int i = 0; i < 600; ++i) {
        // The dot product measures what is left along the approach line. It starts at 3 * 3 + 4 *
        // 4 = 25 and falls to 0 at the target, and a clearly negative value would mean the point
        // went past it.
        p = Mathf::SmoothDamp(p, target, velocity, 0.25f, Mathf::Infinity, 1.0f / 60.0f);
        // still on the near side of the target along the approach direction
        ASSERT_LE(Vector3::Dot(p - target, Vector3(0, 0, 0) - target), 25.0f + 1e-3f);
        ASSERT_GE(Vector3::Dot(p - target, Vector3(0, 0, 0) - target), -1e-4f);
    }
    EXPECT_LT(Vector3::Distance(p, target), 1e-3f);
}

TEST(MathfNoise, PerlinIsDeterministicInRangeAndSmooth) {
    // Each extreme starts at the opposite end of the range, so the samples move it inwards to
    // outwards.
    float minSeen = 1.0f;
    float maxSeen = 0.0f;
    // The scale factors keep the samples from falling on whole numbers over and over, where the
    // noise is flat at 0.5 and would show no variation. Negative x is covered as well.
    for (int i = -200; i < 200; ++i) {
        for (int j = -20; j < 20; ++j) {
            float x = i * 0.173f;
            float y = j * 0.311f + 1000.0f;
            float n = Mathf::PerlinNoise(x, y);
            ASSERT_GE(n, 0.0f);
            ASSERT_LE(n, 1.0f);
            ASSERT_EQ(n, Mathf::PerlinNoise(x, y));
            // a small step moves the value only a little
            ASSERT_LT(std::fabs(Mathf::PerlinNoise(x + 0.001f, y) - n), 0.01f);
            minSeen = std::fmin(minSeen, n);
            maxSeen = std::fmax(maxSeen, n);
        }
    }
    EXPECT_LT(minSeen, 0.25f);  // it actually varies
    EXPECT_GT(maxSeen, 0.75f);
    EXPECT_EQ(Mathf::PerlinNoise(3.0f, -7.0f), 0.5f);  // lattice points sit at the middle
    // Moving by one whole cell gives another value, so the pattern does not repeat from cell to
    // cell.
    EXPECT_NE(Mathf::PerlinNoise(0.5f, 0.5f), Mathf::PerlinNoise(1.5f, 0.5f));
}
