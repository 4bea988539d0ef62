/*
 * Pins the random streams down on three levels: exact outputs for fixed seeds, the ends of integer
 * and float ranges, and the spread of large samples. Where two streams are compared, both sides
 * must make the same draws in the same order, since a draw moves its stream on. The seeds are
 * fixed, so the statistical bounds give the same verdict on each run.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "engine/core/Random.h"

using namespace engine;

// The generator's first outputs for fixed seeds, checked against an independent
// implementation of SplitMix64 seeding and xoshiro128**: a change here would change every
// replay recorded with a seed.
TEST(RandomStream, KnownSequenceForFixedSeeds) {
    RandomStream s42(42);
    const uint32_t expected42[] = {1776835114u, 4165204688u, 17111135u, 2317295270u, 2792088233u};
    for (uint32_t e : expected42) EXPECT_EQ(s42.NextUInt(), e);
    RandomStream s0;
    const uint32_t expected0[] = {3737715805u, 2584255861u, 2876756834u};
    for (uint32_t e : expected0) EXPECT_EQ(s0.NextUInt(), e);
    // Bounded draws too; with n = 3e9 a third of raw outputs are redrawn to avoid bias.
    RandomStream wide(7);
    const uint32_t expectedWide[] = {1085684115u, 2506873947u, 1450807530u, 724202406u,
                                     2324668791u, 222134050u,  324338128u,  2297261305u};
    for (uint32_t e : expectedWide) EXPECT_EQ(wide.NextBelow(3000000000u), e);
    RandomStream small(7);
    for (int e : {2, 2, 4, 5, 2, 1, 4, 0}) EXPECT_EQ(small.Range(0, 6), e);
}

TEST(RandomStream, SameSeedSameSequenceAndReseedRestarts) {
    RandomStream a(123456789);
    RandomStream b(123456789);
    RandomStream other(123456790);
    int differing = 0;
    std::vector<float> first;
    for (int i = 0; i < 1000; ++i) {
        float fa = a.Range(-5.0f, 5.0f);
        ASSERT_EQ(fa, b.Range(-5.0f, 5.0f));
        ASSERT_EQ(a.Range(0, 100), b.Range(0, 100));
        ASSERT_EQ(a.InsideUnitCircle(), b.InsideUnitCircle());
        if (fa != other.Range(-5.0f, 5.0f)) ++differing;
        // The results are dropped, but other has to make the same kinds of draw as a, so that the
        // floats compared come from the same round.
        other.Range(0, 100);
        other.InsideUnitCircle();
        first.push_back(fa);
    }
    // Neighbouring seeds may still give an equal float now and then: up to 9 matches in 1000 pass.
    EXPECT_GT(differing, 990);
    // Seed gives back the starting seed even after thousands of draws, not the running state.
    EXPECT_EQ(a.Seed(), 123456789u);
    a.InitState(123456789);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(a.Range(-5.0f, 5.0f), first[i]);
        // Keeps a in step with the first loop, where an integer and a circle draw followed each
        // float.
        a.Range(0, 100);
        a.InsideUnitCircle();
    }
    // A copy carries on the same sequence without touching the original.
    RandomStream copy = b;
    // If the copy shared its state with b, the second call would return the following number and
    // the two would differ.
    EXPECT_EQ(copy.NextUInt(), b.NextUInt());
}

TEST(RandomGlobal, StaticSourceIsOneSeededStream) {
    Random::InitState(77);
    EXPECT_EQ(Random::Seed(), 77u);
    RandomStream reference(77);
    // Different kinds of draw are interleaved, so a static function with a generator of its own
    // would fall out of step with the reference.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(Random::Value(), reference.Value());
        EXPECT_EQ(Random::Range(3, 9), reference.Range(3, 9));
        EXPECT_EQ(Random::InsideUnitSphere(), reference.InsideUnitSphere());
        EXPECT_EQ(Random::OnUnitSphere(), reference.OnUnitSphere());
    }
    EXPECT_EQ(&Random::Source(), &Random::Source());
}

TEST(RandomInt, RangeExcludesUpperEndAndHandlesEmptyAndWideRanges) {
    RandomStream r(5);
    struct Case {
        int a, b;
    };
    for (Case c : {Case{0, 1}, Case{0, 3}, Case{-4, 2}, Case{-10, -7}, Case{100, 105}}) {
        // One counter per value, indexed by the distance from the lower end: for -4..2, the value
        // -4 counts in slot 0 and 1 in slot 5. The asserts below come before the indexing and keep
        // it in bounds.
        std::vector<int> seen(c.b - c.a, 0);
        for (int i = 0; i < 2000; ++i) {
            int v = r.Range(c.a, c.b);
            ASSERT_GE(v, c.a);
            ASSERT_LT(v, c.b);
            ++seen[v - c.a];
        }
        for (int n : seen) EXPECT_GT(n, 0) << c.a << ".." << c.b;  // every value reachable
    }
    // An empty or reversed integer range returns its first argument, whereas ScaleStep below
    // accepts reversed ends.
    EXPECT_EQ(r.Range(7, 7), 7);
    EXPECT_EQ(r.Range(7, 3), 7);
    bool sawNegative = false, sawPositive = false;
    for (int i = 0; i < 100; ++i) {
        // The width is 4294967295, which doesn't fit an int, so computing it with signed
        // arithmetic would overflow.
        int v = r.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
        sawNegative |= v < 0;
        sawPositive |= v > 0;
    }
    EXPECT_TRUE(sawNegative && sawPositive);
    EXPECT_EQ(r.NextBelow(0), 0u);
    EXPECT_EQ(r.NextBelow(1), 0u);
}

TEST(RandomInt, RoughlyUniform) {
    RandomStream r(2024);
    int buckets[10] = {};
    const int draws = 100000;
    // A bucket's count has a standard deviation of about 95, so the bound of 1000 leaves ample
    // room for ordinary scatter.
    for (int i = 0; i < draws; ++i) ++buckets[r.Range(0, 10)];
    for (int n : buckets) EXPECT_NEAR(n, draws / 10, draws / 100);  // within 10% of 10 000
}

// A float draw is ScaleStep(NextBelow(StepCount + 1)): the two ends are steps 0 and
// StepCount, which NextBelow can return, and which ScaleStep maps onto a and b exactly.
TEST(RandomFloat, BothEndsAreExactStepsOfTheDraw) {
    struct Case {
        float a, b;
    };
    // The pairs cover ends that a float can't hold exactly, a span of ten orders of magnitude,
    // reversed ends and equal ends. Plain interpolation may miss b by a rounding error on some of
    // these.
    const Case cases[] = {{0, 1}, {0.1f, 0.7f}, {-3, 5}, {1e-3f, 1e7f}, {5, -3}, {2, 2}, {-0.3f, -0.1f}};
    for (Case c : cases) {
        EXPECT_EQ(RandomStream::ScaleStep(0, c.a, c.b), c.a);
        EXPECT_EQ(RandomStream::ScaleStep(RandomStream::StepCount, c.a, c.b), c.b);
        float lo = std::fmin(c.a, c.b), hi = std::fmax(c.a, c.b);
        float previous = c.a;
        for (uint32_t step : {1u, 1000u, RandomStream::StepCount / 2, RandomStream::StepCount - 1}) {
            float v = RandomStream::ScaleStep(step, c.a, c.b);
            EXPECT_GE(v, lo);
            EXPECT_LE(v, hi);
            EXPECT_TRUE(c.a <= c.b ? v >= previous : v <= previous);  // steps run from a to b
            previous = v;
        }
    }
    EXPECT_EQ(RandomStream::ScaleStep(RandomStream::StepCount / 2, 0, 1), 0.5f);

    // The draw itself is exactly that construction...
    RandomStream draws(9);
    // Both streams start from the same seed, and a float may use up just one bounded draw: one
    // more or less would shift the comparisons that follow.
    RandomStream steps(9);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(draws.Range(0.1f, 0.7f),
                  RandomStream::ScaleStep(steps.NextBelow(RandomStream::StepCount + 1), 0.1f, 0.7f));
        ASSERT_EQ(draws.Value(), RandomStream::ScaleStep(steps.NextBelow(RandomStream::StepCount + 1), 0, 1));
    }
    // ...and NextBelow(n) reaches n - 1 and never n.
    RandomStream r(3);
    bool sawTop = false;
    for (int i = 0; i < 200; ++i) {
        uint32_t v = r.NextBelow(3);
        ASSERT_LT(v, 3u);
        sawTop |= v == 2;
    }
    EXPECT_TRUE(sawTop);
}

TEST(RandomFloat, RangeOnlyTwoFloatsWideReturnsBothEnds) {
    RandomStream r(11);
    const float a = 1.0f;
    const float b = std::nextafter(1.0f, 2.0f);
    int sawA = 0, sawB = 0;
    for (int i = 0; i < 1000; ++i) {
        float v = r.Range(a, b);
        ASSERT_TRUE(v == a || v == b) << v;
        (v == a ? sawA : sawB)++;
    }
    // Rounding sends about half of the steps to each end, so some 500 hits each are expected. A
    // formula that rounded down would hardly ever return b.
    EXPECT_GT(sawA, 300);
    EXPECT_GT(sawB, 300);
}

TEST(RandomFloat, ValueStaysInUnitRangeWithMeanNearHalf) {
    RandomStream r(8);
    double sum = 0;
    // Counts values in the lowest quarter, because a mean of 0.5 alone would also fit values
    // bunched around the middle.
    int low = 0;
    const int draws = 100000;
    for (int i = 0; i < draws; ++i) {
        float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;
        low += v < 0.25f;
    }
    EXPECT_NEAR(sum / draws, 0.5, 0.01);
    EXPECT_NEAR(low, draws / 4, draws / 100);
}

TEST(RandomGeometry, PointsInsideAndOnTheUnitShapesAreUniform) {
    RandomStream r(31);
    const int draws = 40000;
    int innerDisc = 0, innerBall = 0;
    Vector3 directionSum;
    for (int i = 0; i < draws; ++i) {
        Vector2 c = r.InsideUnitCircle();
        ASSERT_LE(c.SqrMagnitude(), 1.0f);
        // A squared length of 0.25 is a radius of 0.5. Drawing the radius evenly would put about
        // 20000 points in there instead of 10000.
        innerDisc += c.SqrMagnitude() <= 0.25f;
        Vector3 s = r.InsideUnitSphere();
        ASSERT_LE(s.SqrMagnitude(), 1.0f);
        innerBall += s.SqrMagnitude() <= 0.25f;
        Vector3 d = r.OnUnitSphere();
        ASSERT_NEAR(d.Magnitude(), 1.0f, 1e-5f);
        directionSum += d;
    }
    EXPECT_NEAR(innerDisc, draws / 4, draws / 100);  // area of radius 0.5 is a quarter
    EXPECT_NEAR(innerBall, draws / 8, draws / 100);  // volume of radius 0.5 is an eighth
    // Even directions nearly cancel out: the mean of 40000 unit vectors is typically about 0.005
    // long.
    EXPECT_LT((directionSum / draws).Magnitude(), 0.02f);

    Vector3 forwardSum;
    for (int i = 0; i < 10000; ++i) {
        Quaternion q = r.RotationUniform();
        ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
        forwardSum += q * Vector3::Forward();
    }
    EXPECT_LT((forwardSum / 10000.0f).Magnitude(), 0.03f);
}
