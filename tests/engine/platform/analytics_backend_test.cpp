// The analytics back end's stand-in: the dependency check runs on a worker thread but its
// completion reaches the game on the main thread, once; events pass only after a successful check
// and with collection on, and are written as JSON lines with their typed parameters in order.

#include <thread>

#include <nlohmann/json.hpp>

#include "PlatformFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/LocalAnalyticsBackEnd.h"

using namespace engine;
using platform_test::PlatformTest;

TEST_F(PlatformTest, DependencyCheckRunsOffThreadAndCompletesOnTheMainThread) {
    Start();
    AnalyticsBackEnd* backEnd = AnalyticsBackEnd::Current();
    ASSERT_NE(backEnd, nullptr);
    const auto mainThread = std::this_thread::get_id();
    int calls = 0;
    std::thread::id calledOn;
    // Starts as a failure, so Available below can only have come from the callback.
    DependencyStatus status = DependencyStatus::UnavailableOther;
    backEnd->CheckAndFixDependencies([&](DependencyStatus s) {
        ++calls;
        calledOn = std::this_thread::get_id();
        status = s;
    });
    EXPECT_EQ(calls, 0);  // never within the call
    ASSERT_TRUE(RunUntil([&] { return calls > 0; }));
    // The first call has already arrived; these extra 30 frames give a repeated completion the
    // chance to be counted.
    run->Frames(30);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(calledOn, mainThread);
    EXPECT_EQ(status, DependencyStatus::Available);
    EXPECT_TRUE(backEnd->IsAvailable());
    auto& local = run->Rt().GetService<PlatformServices>().Analytics();
    EXPECT_NE(local.LastCheckThread(), mainThread);
    // A default-constructed id stands for no thread and also differs from the main thread's.
    // Without this line the check above would pass even if no worker had ever run.
    EXPECT_NE(local.LastCheckThread(), std::thread::id());
}

TEST_F(PlatformTest, FailedDependencyCheckReportsOnceAndDropsEvents) {
    // The two empty arguments skip the ad and consent settings, so the status lands in the
    // analytics settings.
    Start({}, {}, "\"dependencyStatus\": \"UnavailableMissing\"");
    // Has to exist before the check starts, so that it is there when the warning is logged.
    LogCapture log;
    AnalyticsBackEnd* backEnd = AnalyticsBackEnd::Current();
    std::vector<DependencyStatus> seen;
    backEnd->CheckAndFixDependencies([&](DependencyStatus s) { seen.push_back(s); });
    // One second against a checkDelay of 0.1 s. The fixed wait, rather than stopping at the first
    // answer, lets the size check below catch a second one.
    run->Frames(60);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], DependencyStatus::UnavailableMissing);
    EXPECT_FALSE(backEnd->IsAvailable());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Analytics back end: dependencies unavailable: UnavailableMissing"));
    backEnd->LogEvent("game_start", {});
    // The dropped event doesn't even create the file.
    EXPECT_FALSE(std::filesystem::exists(SaveDir() / "analytics.jsonl"));
}

TEST_F(PlatformTest, EventsAreAppendedAsJsonLinesWithTypedParameters) {
    Start();
    AnalyticsBackEnd* backEnd = AnalyticsBackEnd::Current();
    backEnd->LogEvent("too_early", {});  // before the check: dropped
    bool done = false;
    backEnd->CheckAndFixDependencies([&](DependencyStatus) { done = true; });
    ASSERT_TRUE(RunUntil([&] { return done; }));

    // 9000000000 is above 4294967295, the largest unsigned 32-bit value, so a narrowing anywhere
    // on the way to the file would change it. 0.25 is exact in binary, which keeps the comparison
    // free of rounding.
    backEnd->LogEvent("ad_impression", {AnalyticsParameter::Text("ad_platform", "Local"),
                                        AnalyticsParameter::Int("level", 9000000000LL),
                                        AnalyticsParameter::Double("value", 0.25)});
    backEnd->SetAnalyticsCollectionEnabled(false);
    backEnd->LogEvent("while_off", {});
    backEnd->SetAnalyticsCollectionEnabled(true);
    backEnd->LogEvent("game_start", {});

    // Read without running another frame, so an event must be on disk by the time LogEvent
    // returns. Four events were logged and two lines are expected: those sent before the check and
    // while collection was off are discarded, not kept for later.
    auto lines = Lines(SaveDir() / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    // ordered_json keeps the members in the file's order. Plain nlohmann::json sorts its keys, and
    // begin() would then say nothing about the order written.
    auto first = nlohmann::ordered_json::parse(lines[0]);
    EXPECT_EQ(first["event"], "ad_impression");
    auto& p = first["parameters"];
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p.begin().key(), "ad_platform");  // in the order they were given
    EXPECT_TRUE(p["level"].is_number_integer());
    EXPECT_EQ(p["level"].get<int64_t>(), 9000000000LL);
    EXPECT_TRUE(p["value"].is_number_float());
    EXPECT_DOUBLE_EQ(p["value"].get<double>(), 0.25);
    EXPECT_EQ(p["ad_platform"], "Local");
    EXPECT_EQ(nlohmann::json::parse(lines[1])["event"], "game_start");
}
