/*
 * Steps a simulated game frame by frame and checks what compact routines, Timer components, time
 * scaling, shared waits, ranges and weighted picks report. The Routines fixture makes a host
 * component, Start launches a routine on it, and the callbacks store progress values and frame
 * numbers that a test reads after rt.Frames has advanced. Start does not clear those records, so a
 * test that starts another routine resets them first. The range and weight tests need no frames
 * and seed the random generator instead.
 */
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/time/Time.h"
#include "kit/core/CompactRoutines.h"
#include "kit/core/RandomWeighted.h"
#include "kit/core/Ranges.h"
#include "kit/core/Timer.h"
#include "kit/core/Yielders.h"
#include "tests/kit/core/KitFixture.h"

using namespace NorvoKit;

namespace {

class Host : public engine::Component {};

class Routines : public kittest::KitTest {
protected:
    Routines() { host = engine::GameObject::Create("Host")->AddComponent<Host>(); }
    // Starts a compact routine that records "start", each t, "end" with the frame they ran in.
    void Start(float after, float duration, bool withExecute = true) {
        // The callbacks write into the fixture through this, so it must outlive the routine.
        // Without execute an empty Execution is passed, and ts then has to stay empty.
        CompactRoutines::StartCompactRoutine(
            host, after, duration,
            withExecute ? CompactRoutines::Execution([this](float t) { ts.push_back(t); tFrames.push_back(engine::Time::FrameCount()); })
                        : CompactRoutines::Execution(),
            [this] { startFrame = engine::Time::FrameCount(); },
            [this] { endFrame = engine::Time::FrameCount(); });
    }
    Host* host = nullptr;
    std::vector<float> ts;
    std::vector<int64_t> tFrames;
    // -1 means the callback has not run; 0 would not do, since it is a real frame number.
    int64_t startFrame = -1, endFrame = -1;
};

}  // namespace

ENGINE_REGISTER(Host) { type.Name("KitTests.Host").Base<engine::Component>(); }

TEST_F(Routines, CompactRoutineRunsItsProgressAtSixtyFramesPerSecond) {
    Start(0, 0.5f);
    EXPECT_EQ(startFrame, 0) << "no delay: starts at once";
    ASSERT_EQ(ts.size(), 1u);
    EXPECT_EQ(ts[0], 0.0f) << "the first call comes with onStart, at t = 0";
    // Half a second is 30 frames at 60 per second, so 40 leave room to finish. The bounds of 30 to
    // 32 allow for the extra call at t = 0.
    rt.Frames(40);
    ASSERT_GE(ts.size(), 30u);
    EXPECT_LE(ts.size(), 32u);
    EXPECT_EQ(ts.back(), 1.0f);
    // The loop leaves out the last pair, so a final 1 that equals the value before it is accepted.
    for (size_t i = 1; i + 1 < ts.size(); ++i) EXPECT_GT(ts[i], ts[i - 1]);
    EXPECT_GT(ts[ts.size() - 2], 0.9f) << "the last progress call comes in the routine's last frame";
    EXPECT_EQ(tFrames.back(), endFrame) << "execute(1) and onEnd come in one frame";
}

TEST_F(Routines, ZeroDurationTinyDelayAndNoExecute) {
    // The delay is far shorter than a frame (about 0.0167 s), so everything happens inside the
    // call. With no duration there is a single execute(1) and no call at t = 0.
    Start(0.0005f, 0);
    EXPECT_EQ(ts, (std::vector<float>{1.0f}));
    EXPECT_EQ(startFrame, 0);
    EXPECT_EQ(endFrame, 0);

    ts.clear();
    startFrame = endFrame = -1;
    // 0.25 s is 15 frames: nothing may have started after 14, and all must be over after 16.
    Start(0.25f, 0);
    rt.Frames(14);
    EXPECT_EQ(startFrame, -1);
    rt.Frames(2);
    EXPECT_EQ(startFrame, endFrame);
    EXPECT_GE(startFrame, 15);

    startFrame = endFrame = -1;
    ts.clear();
    const int64_t from = engine::Time::FrameCount();
    Start(0, 2, false);
    EXPECT_EQ(startFrame, from);
    rt.Frames(110);
    EXPECT_EQ(endFrame, -1);
    rt.Frames(20);
    EXPECT_NEAR(static_cast<double>(endFrame - from), 120, 1) << "a plain two-second wait";
    EXPECT_TRUE(ts.empty());
}

TEST_F(Routines, TimeScaleZeroFreezesRoutinesAndScaledTimersButNotRealTimeOnes) {
    auto* scaled = host->GetGameObject()->AddComponent<Timer>();
    auto* real = host->GetGameObject()->AddComponent<Timer>();
    real->useUnscaledTime = true;
    scaled->StartTimer();
    real->StartTimer();
    Start(0, 1);
    rt.Frames(6);
    // Marks the last value before the pause. Values are compared, not call counts, so repeated
    // calls with an unchanged t would still pass.
    const size_t calls = ts.size();
    const double scaledAt = scaled->GetTime();
    TimeMachine::SetTimeScale("pauseMenu", 0);
    rt.Frames(60);
    EXPECT_EQ(ts.back(), ts[calls - 1]) << "progress frozen while paused";
    EXPECT_DOUBLE_EQ(scaled->GetTime(), scaledAt);
    // 6 frames before the pause and 60 during it make 66 frames of 1/60 s, or 1.1 s.
    EXPECT_NEAR(real->GetTime(), 66.0 / 60.0, 1e-6);
    TimeMachine::RemoveTimeScaleControl("pauseMenu");
    rt.Frames(70);
    EXPECT_EQ(ts.back(), 1.0f);
}

TEST_F(Routines, YieldersShareScaledWaitsOnly) {
    EXPECT_EQ(&Yielders::GetWaitForSeconds(0.5f), &Yielders::GetWaitForSeconds(0.5f));
    EXPECT_NE(&Yielders::GetWaitForSeconds(0.5f), &Yielders::GetWaitForSeconds(0.25f));
    EXPECT_FLOAT_EQ(Yielders::GetWaitForSecondsRealtime(0.5f).seconds, 0.5f);
}

TEST_F(Routines, TimerCountsUpAndDownAndStopsAtItsLimitOneFrameLate) {
    auto* t = host->GetGameObject()->AddComponent<Timer>();
    std::vector<std::string> events;
    t->OnStart.AddListener([&] { events.push_back("start"); });
    t->OnPause.AddListener([&] { events.push_back("pause"); });
    t->OnReachedLimit.AddListener([&] { events.push_back("limit"); });
    t->OnEnd.AddListener([&] { events.push_back("end"); });
    t->countdown = true;
    // Five frames leave 0.09 - 5/60, about 0.007, and the sixth gives -0.01. The seventh notices
    // this, stops the timer and sets the time to exactly the limit.
    t->SetTime(0.09);
    t->SetLimit(0);
    t->StartTimer();
    rt.Frames(6);  // the sixth frame takes the time below 0; the check comes before the step
    EXPECT_TRUE(t->IsActive());
    rt.Frames(1);
    EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(t->GetTime(), 0.0);
    // Reaching the limit pauses the timer before it reports the limit, and does not raise the end
    // event.
    EXPECT_EQ(events, (std::vector<std::string>{"start", "pause", "limit"}));

    t->EndTimer();
    t->countdown = false;
    t->StartTimer();
    rt.Frames(120);
    EXPECT_TRUE(t->IsActive()) << "counting up with limit 0 never stops";
    EXPECT_NEAR(t->GetTime(), 2.0, 1e-6);
    // The time stands at 2.0, so the new limit is 30 frames away; 40 also cover the frame by which
    // the stop is late.
    t->SetLimit(2.5);
    rt.Frames(40);
    EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(t->GetTime(), 2.5);
}

TEST(Ranges, EvaluateNormalizeAndPick) {
    FloatRange f(2, 4);
    // Evaluate does not clamp: 2 + 1.5 * 2 = 5. GetNormalizedValue does, as (5 - 2) / 2 = 1.5
    // comes back as 1.
    EXPECT_FLOAT_EQ(f.Evaluate(1.5f), 5);
    EXPECT_FLOAT_EQ(f.GetNormalizedValue(5), 1);
    EXPECT_FLOAT_EQ(f.GetNormalizedValue(3), 0.5f);
    EXPECT_TRUE(f.IsInRange(4));
    EXPECT_FALSE(f.IsInRange(4.01f));
    EXPECT_FLOAT_EQ(FloatRange(3, 3).GetNormalizedValue(3), 0) << "an empty range does not divide by zero";
    EXPECT_FLOAT_EQ(IntRange(3, 3).GetNormalizedValue(7), 0);
    EXPECT_FLOAT_EQ(IntRange(1, 5).Evaluate(0.5f), 3);

    engine::Random::InitState(7);
    std::map<int, int> seen;
    for (int i = 0; i < 3000; ++i) ++seen[IntRange(1, 3).GetRandomValue()];
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.begin()->first, 1);
    EXPECT_EQ(seen.rbegin()->first, 3) << "the maximum is included";
    for (int i = 0; i < 1000; ++i) EXPECT_TRUE(f.IsInRange(f.GetRandomValue()));
    TimeSpanSimple span;
    span.Seconds = 5;
    span.Minutes = 4;
    span.Hours = 3;
    span.Days = 2;
    EXPECT_EQ(span.TimeSpan().count(), 2 * 86400 + 3 * 3600 + 4 * 60 + 5);
}

TEST(WeightedPicks, DistributionFollowsTheTable) {
    engine::LogCapture log;
    engine::Random::InitState(11);
    std::map<int, int> seen;
    const int n = 20000;
    // Number 2 takes 0.4 and the other three share the remaining 0.6, so 0.2 each. With 20000
    // draws the standard deviation is at most about 0.0035, well inside the 0.02 tolerance.
    for (int i = 0; i < n; ++i) ++seen[RandomWeighted::PickRandom(1, 4, {WeightedNumber(2, 0.4f)})];
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_NEAR(seen[2] / double(n), 0.4, 0.02);
    for (int k : {1, 3, 4}) EXPECT_NEAR(seen[k] / double(n), 0.2, 0.02) << k;
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);

    // The weights add up to 1.2, which is refused with -1 and an error instead of being scaled
    // down.
    EXPECT_EQ(RandomWeighted::PickRandom(1, 2, {WeightedNumber(1, 0.7f), WeightedNumber(2, 0.5f)}), -1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "The used weight table is greater than 1!"));
    EXPECT_EQ(RandomWeighted::PickRandom(3, 2, {}), -1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Minimum value is greater than maximum value!"));
    EXPECT_FLOAT_EQ(RandomWeighted::GetWeight({WeightedNumber(2, 0.4f)}, 2), 0.4f);
    EXPECT_FALSE(RandomWeighted::ContainsNumber({WeightedNumber(2, 0.4f)}, 3));
}
