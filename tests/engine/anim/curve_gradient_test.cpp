/*
 * Samples curves and gradients, built in code or read from JSON, and compares the results with
 * values worked out by hand. The sample times lie inside, on and outside the key range, so
 * interpolation, clamping and wrapping are pinned together. The JSON tests open a LogCapture
 * before reading, because they also check the message text, whose path comes from the LoadContext
 * name and the open Scope.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Gradient.h"
#include "engine/core/Log.h"
#include "engine/data/FieldCodecs.h"

using namespace engine;

TEST(AnimationCurve, EvaluatesHermiteSegmentsAndWrapsEachEnd) {
    AnimationCurve linear = AnimationCurve::Linear(0, 0, 2, 4);
    // With both slopes zero the segment is 3s^2 - 2s^3; at 0.25 that gives 0.1875 - 0.03125 =
    // 0.15625.
    AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    // Slopes 0 leaving and 3 arriving: h(s) = -2s^3+3s^2 + (s^3 - s^2) * 3 at s = 0.5 -> 0.125.
    AnimationCurve tangents({{0, 0, 0, 0}, {1, 1, 3, 0}});
    // An infinite leaving tangent turns the segment into a step: 1 still holds at 0.99, and 5
    // appears at exactly t = 1.
    AnimationCurve step({{0, 1, 0, INFINITY}, {1, 5, 0, 0}});
    AnimationCurve loop = AnimationCurve::Linear(0, 0, 1, 1);
    // The two ends wrap by separate rules. Loop keeps the fraction, so 3.75 reads 0.75; PingPong
    // mirrors, so -0.25 reads 0.25, where looping would read 0.75.
    loop.postWrap = CurveWrap::Loop;
    loop.preWrap = CurveWrap::PingPong;
    AnimationCurve flat = AnimationCurve::Constant(0, 1, 7);

    struct Case {
        const AnimationCurve* curve;
        float t, expected;
    } cases[] = {
        {&linear, -1, 0},   {&linear, 1, 2},     {&linear, 2, 4},     {&linear, 9, 4},
        {&ease, 0.5f, 0.5f}, {&ease, 0.25f, 0.15625f}, {&tangents, 0.5f, 0.125f},
        {&step, 0.99f, 1},  {&step, 1, 5},       {&loop, 1.25f, 0.25f}, {&loop, 3.75f, 0.75f},
        {&loop, -0.25f, 0.25f}, {&loop, -1.25f, 0.75f}, {&flat, 0.3f, 7},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.t), c.expected, 1e-5f) << "t=" << c.t;
    EXPECT_EQ(AnimationCurve().Evaluate(3), 0);
}

TEST(AnimationCurve, KeepsKeysInTimeOrderAndReplacesSameTime) {
    AnimationCurve c;
    // The later key goes in first to force a reorder. The third call meets time 1 again, so it
    // overwrites 10 with 20 and returns the index of that key.
    c.AddKey({1, 10, 0, 0});
    c.AddKey({0, 0, 0, 0});
    EXPECT_EQ(c.AddKey({1, 20, 0, 0}), 1);
    ASSERT_EQ(c.Length(), 2);
    EXPECT_EQ(c.Keys()[0].time, 0);
    EXPECT_EQ(c.Keys()[1].value, 20);
}

TEST(AnimationCurve, LoadsFromJsonAndReportsBadKeys) {
    LogCapture log;
    auto j = nlohmann::json::parse(R"({"postWrap": "pingPong", "keys": [
        {"time": 0, "value": 0, "inTangent": 1, "outTangent": 1},
        {"value": 3},
        {"time": 1, "value": 1, "inTangent": 1, "outTangent": 1}]})");
    AnimationCurve c;
    LoadContext ctx("fx.json");
    LoadContext::Scope size(ctx, "size");
    FieldCodec<AnimationCurve>::Read(j, c, ctx);
    EXPECT_EQ(c.Length(), 2);
    // Ping-pong reflects 1.5 about the last key to 0.5, and slopes of 1 make the segment a
    // straight line.
    EXPECT_NEAR(c.Evaluate(1.5f), 0.5f, 1e-5f);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "fx.json: size/keys[1]: a key needs a time and a value; it is skipped");
}

TEST(Gradient, BlendsAndHoldsColourAndAlphaKeys) {
    Gradient g;
    // Each key is a value followed by its time, and the colours are passed latest first. Fixed
    // mode takes the key at or after t, so 0.25 already shows blue with alpha 0.
    g.SetKeys({{Color::Blue(), 1}, {Color::Red(), 0}}, {{1, 0}, {0, 1}});
    struct Case {
        GradientMode mode;
        float t;
        Color expected;
    } cases[] = {
        {GradientMode::Blend, 0, {1, 0, 0, 1}},      {GradientMode::Blend, 0.25f, {0.75f, 0, 0.25f, 0.75f}},
        {GradientMode::Blend, 1, {0, 0, 1, 0}},      {GradientMode::Blend, 2, {0, 0, 1, 0}},
        {GradientMode::Fixed, 0.25f, {0, 0, 1, 0}},  {GradientMode::Fixed, 0, {1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        g.mode = c.mode;
        Color got = g.Evaluate(c.t);
        EXPECT_NEAR(got.r, c.expected.r, 1e-5f) << c.t;
        EXPECT_NEAR(got.g, c.expected.g, 1e-5f) << c.t;
        EXPECT_NEAR(got.b, c.expected.b, 1e-5f) << c.t;
        EXPECT_NEAR(got.a, c.expected.a, 1e-5f) << c.t;
    }
    EXPECT_EQ(Gradient().Evaluate(0.5f), Color::White());
}

TEST(Gradient, LoadsFromJson) {
    LogCapture log;
    auto j = nlohmann::json::parse(R"({"mode": "fixed", "colorKeys": [{"color": [0, 1, 0], "time": 0.5},
        {"color": [1, 1, 1], "time": 1}], "alphaKeys": [{"alpha": 0.5, "time": 0}], "extra": 1})");
    Gradient g;
    LoadContext ctx("ui.json");
    LoadContext::Scope flash(ctx, "flash");
    FieldCodec<Gradient>::Read(j, g, ctx);
    EXPECT_EQ(g.mode, GradientMode::Fixed);
    // 0.2 lies before the first colour key and takes its green; 0.7 takes the key at 1. The single
    // alpha key applies at both times.
    EXPECT_EQ(g.Evaluate(0.2f), (Color{0, 1, 0, 0.5f}));
    EXPECT_EQ(g.Evaluate(0.7f), (Color{1, 1, 1, 0.5f}));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "ui.json: flash/extra: unknown field of a gradient; it is ignored"));
}
