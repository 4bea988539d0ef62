// The analytics start-up: the back end's dependency check gates every record (a record sent while
// the check runs is dropped for good), and the end of the check is announced once, passed or not.

#include <nlohmann/json.hpp>

#include "ServicesFixture.h"
#include "services/analytics/AnalyticsManager.h"

using servicestest::ServicesTest;

namespace {
const char* kManager = R"({"name": "Analytics", "components": [{"type": "AnalyticsManager"}]})";
}

TEST_F(ServicesTest, RecordSentBeforeTheCheckNeverReachesTheBackEnd) {
    Platform();
    engine::GameObject* go = Spawn("Analytics", kManager);
    ASSERT_NE(go, nullptr);
    AnalyticsManager* manager = go->GetComponent<AnalyticsManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(AnalyticsManager::Instance.Get(), manager);
    int completions = 0;
    // The listener is attached before RunUntil advances any frames, so a completion raised during
    // those frames is counted.
    manager->OnBackEndDepCheckComplete.AddListener([&] { ++completions; });

    manager->LogEventToBackEnd("early", {engine::AnalyticsParameter::Int("n", 1)});
    ASSERT_TRUE(RunUntil([&] { return manager->IsDepCheckComplete(); }));
    EXPECT_TRUE(manager->IsBackEndInitialized());
    manager->LogEventToBackEnd("late", {engine::AnalyticsParameter::Text("who", "hero")});
    // These frames give the late record time to reach the file, and would also show a second
    // completion or an early record sent on after a delay.
    run->Frames(30);

    EXPECT_EQ(completions, 1);
    std::vector<std::string> events;
    // The file holds one JSON object per line; at() throws when a line has no event, so a
    // malformed record fails the test instead of being skipped.
    for (const std::string& line : Lines(SaveDir() / "analytics.jsonl"))
        events.push_back(nlohmann::json::parse(line).at("event").get<std::string>());
    EXPECT_THAT(events, testing::ElementsAre("late"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Analytics back end started"));
}

TEST_F(ServicesTest, FailedCheckRaisesItsEventOnceAndDropsEveryRecord) {
    Platform({{"AnalyticsSettings", "\"dependencyStatus\": \"UnavailableMissing\""}});
    AnalyticsManager* manager = Spawn("Analytics", kManager)->GetComponent<AnalyticsManager>();
    int completions = 0;
    manager->OnBackEndDepCheckComplete.AddListener([&] { ++completions; });
    // Waiting on the event, and not on IsDepCheckComplete, proves that a failed check announces
    // its end too.
    ASSERT_TRUE(RunUntil([&] { return completions > 0; }));
    run->Frames(30);
    manager->LogEventToBackEnd("after_failure", {});
    run->Frames(2);

    EXPECT_EQ(completions, 1);
    // Complete and initialized are separate facts: after a failure the first is true and the
    // second false, so code that needs to know whether records are kept must ask the second.
    EXPECT_TRUE(manager->IsDepCheckComplete());
    EXPECT_FALSE(manager->IsBackEndInitialized());
    EXPECT_TRUE(Lines(SaveDir() / "analytics.jsonl").empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "Analytics back end could not start: its dependency status is UnavailableMissing."));
}

TEST_F(ServicesTest, TheFirstAnalyticsManagerStaysTheSharedInstance) {
    Platform();
    AnalyticsManager* first = Spawn("A1", kManager)->GetComponent<AnalyticsManager>();
    // The second manager is created after the first has claimed Instance and must not take its
    // place.
    Spawn("A2", kManager);
    EXPECT_EQ(AnalyticsManager::Instance.Get(), first);
}
