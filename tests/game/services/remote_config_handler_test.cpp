// The remote-config handler: typed lookups answer the designer defaults before any fetch and the
// fetched values after it; every failing path keeps the defaults, sets the flag and raises the
// fetched event exactly once; a repeated key is logged and skipped.

#include "ServicesFixture.h"
#include "engine/text/Format.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/remoteconfig/RemoteConfigHandler.h"

using servicestest::ServicesTest;

namespace {

// The analytics start-up and the handler, as the start-up objects carry them.
const char* kStartup = R"({"name": "Startup", "children": [
  {"name": "Analytics", "components": [{"type": "AnalyticsManager"}]},
  {"name": "RemoteConfig", "components": [{"type": "RemoteConfigHandler",
    "boolConfigs": [{"key": "interstitialsEnabled", "defaultValue": false}, {"key": "bannersEnabled", "defaultValue": true}],
    "floatConfigs": [{"key": "interstitialTimer", "defaultValue": 45.5}, {"key": "interstitialStartTime", "defaultValue": 120}],
    "intConfigs": [{"key": "maxLives", "defaultValue": 3}],
    "stringConfigs": [{"key": "motd", "defaultValue": "hello"}]}]}]})";

// Fixture that launches the start-up objects and records how the fetched event was raised. A test
// calls Launch, then Server, and then runs frames until the event arrives.
class RemoteConfigTest : public ServicesTest {
protected:
    // The device culture is process-wide and decides how numbers are written. Fixing it keeps
    // texts such as "45.5" the same on every machine, and the destructor puts the locale's own
    // culture back.
    RemoteConfigTest() { engine::SetDeviceCulture({".", ","}); }
    ~RemoteConfigTest() override { engine::ResetDeviceCultureFromLocale(); }

    // The platform settings go in before the objects are spawned, so that the components start
    // under them. The listener is added before any frame runs, so an early event is counted too.
    RemoteConfigHandler* Launch(const std::map<std::string, std::string>& platform = {}) {
        Platform(platform);
        engine::GameObject* root = Spawn("Startup", kStartup);
        handler = root->GetComponentInChildren<RemoteConfigHandler>();
        handler->OnRemoteConfigsFetched.AddListener([this] {
            ++fetchedEvents;
            // Copies the flag at the moment of the event, which lets tests check that it was set
            // before listeners were told and not some time later.
            flagWhenRaised = handler->configsInitialized;
        });
        return handler;
    }
    // The server's values: an override file in the save folder.
    void Server(const std::string& json) {
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before the next frame can read it. A second call replaces the earlier values.
        std::ofstream(SaveDir() / "remote-config.json") << json;
    }
    // Returns at once if an event has already been counted, so fetchedEvents must be back at zero
    // before a new launch is awaited.
    bool WaitForEvent() { return RunUntil([&] { return fetchedEvents > 0; }); }

    RemoteConfigHandler* handler = nullptr;
    int fetchedEvents = 0;
    bool flagWhenRaised = false;
};

}  // namespace

TEST_F(RemoteConfigTest, LookupsGiveTheDefaultsBeforeTheFetchAndTheServerValuesAfterIt) {
    Launch();
    // Leaves out bannersEnabled and interstitialStartTime on purpose, to show that a fetch
    // replaces only the keys it brings.
    Server(R"({"interstitialsEnabled": true, "interstitialTimer": 30.25, "maxLives": 7, "motd": "patched"})");
    run->Frames(1);  // first frame: tables built, waiting for the dependency check
    EXPECT_FALSE(handler->configsInitialized);
    EXPECT_FALSE(handler->GetBool("interstitialsEnabled"));
    EXPECT_FLOAT_EQ(handler->GetFloat("interstitialTimer"), 45.5f);
    EXPECT_EQ(handler->GetInt("maxLives"), 3);
    EXPECT_EQ(handler->GetString("motd"), "hello");
    // GetAllConfigs gives every value as text: floats without padding, and booleans as "True" or
    // "False" with a capital.
    EXPECT_EQ(handler->GetAllConfigs().at("interstitialTimer"), "45.5");
    EXPECT_EQ(handler->GetAllConfigs().at("bannersEnabled"), "True");

    ASSERT_TRUE(WaitForEvent());
    // The extra frames give a second event time to show up; without them the count of one would
    // prove little.
    run->Frames(30);
    EXPECT_EQ(fetchedEvents, 1);
    EXPECT_TRUE(flagWhenRaised);
    EXPECT_TRUE(handler->GetBool("interstitialsEnabled"));
    EXPECT_TRUE(handler->GetBool("bannersEnabled"));  // absent on the server: keeps its default
    EXPECT_FLOAT_EQ(handler->GetFloat("interstitialTimer"), 30.25f);
    EXPECT_FLOAT_EQ(handler->GetFloat("interstitialStartTime"), 120.0f);
    EXPECT_EQ(handler->GetInt("maxLives"), 7);
    EXPECT_EQ(handler->GetString("motd"), "patched");
    EXPECT_EQ(handler->GetAllConfigs().at("interstitialsEnabled"), "True");
    EXPECT_EQ(handler->GetAllConfigs().at("maxLives"), "7");
    EXPECT_EQ(handler->GetAllConfigs().at("interstitialTimer"), "30.25");
}

TEST_F(RemoteConfigTest, UnknownKeysLogAndGiveNeutralValues) {
    Launch();
    run->Frames(1);
    EXPECT_FALSE(handler->GetBool("nope"));
    EXPECT_EQ(handler->GetString("nope"), std::nullopt);
    EXPECT_EQ(handler->GetInt("nope"), 0);
    // Each type has its own table, so a boolean key asked for as a float counts as unknown: the
    // answer is 0 and the message names the float table.
    EXPECT_EQ(handler->GetFloat("interstitialsEnabled"), 0.0f);  // a key of another type
    EXPECT_THAT(Messages(), testing::IsSupersetOf({"(nope) not found in boolConfigsDictionary.",
                                                   "(nope) not found in stringConfigsDictionary.",
                                                   "(nope) not found in intConfigsDictionary.",
                                                   "(interstitialsEnabled) not found in floatConfigsDictionary."}));
}

// Each way the fetch can fail keeps every default, sets the flag and raises the event once.
TEST_F(RemoteConfigTest, EveryFailureKeepsTheDefaultsSetsTheFlagAndRaisesTheEventOnce) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> platform;
        const char* error;  // the exact error line, when the path logs one
    };
    const Case cases[] = {
        {"fetch fails", {{"RemoteConfigSettings", "\"fetchMode\": \"Failure\""}},
         "FetchComplete was unsuccessful\nLastFetchStatus: Failure"},
        {"fetch times out", {{"RemoteConfigSettings", "\"fetchMode\": \"TimeOut\""}}, "Retrieval hasn't finished."},
        {"dependency check fails", {{"AnalyticsSettings", "\"dependencyStatus\": \"UnavailableDisabled\""}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh process state. The old runtime goes first, while the resources
        // and global state it uses still exist; only then are those cleared and a new runtime
        // built.
        run.reset();
        engine::Resources::UnloadAll();
        servicestest::ResetProcessState();
        run = std::make_unique<test::TestRuntime>();
        log.Clear();
        // A count left from the previous case would end WaitForEvent immediately.
        fetchedEvents = 0;
        Launch(c.platform);
        // These values differ from the defaults (true against false, 1 against 45.5), so a fetched
        // value that slipped in on a failing path would show up below.
        Server(R"({"interstitialsEnabled": true, "interstitialTimer": 1})");
        ASSERT_TRUE(WaitForEvent());
        // Keeps running well past the first event, so that a late answer from a timed-out fetch or
        // a second event would be noticed.
        run->Frames(60);
        EXPECT_EQ(fetchedEvents, 1);
        EXPECT_TRUE(flagWhenRaised);
        EXPECT_TRUE(handler->ConfigsInitialized());
        EXPECT_FALSE(handler->GetBool("interstitialsEnabled"));
        EXPECT_FLOAT_EQ(handler->GetFloat("interstitialTimer"), 45.5f);
        // The dependency case names no error line, so its log text is left unchecked.
        if (c.error) {
            EXPECT_THAT(Messages(), testing::Contains(c.error));
        }
    }
}

// Keys must be unique across all the typed lists, not just within one. Six rows are listed and
// three are skipped: the second a among the booleans, the a among the floats and the second c
// among the integers.
TEST_F(RemoteConfigTest, RepeatedKeysAreLoggedAndSkippedAndTheFirstRowWins) {
    Platform();
    Spawn("Analytics", R"({"name": "Analytics", "components": [{"type": "AnalyticsManager"}]})");
    handler = Spawn("Dupes", R"({"name": "RemoteConfig", "components": [{"type": "RemoteConfigHandler",
        "boolConfigs": [{"key": "a", "defaultValue": true}, {"key": "a", "defaultValue": false}],
        "floatConfigs": [{"key": "a", "defaultValue": 2}, {"key": "b", "defaultValue": 1.5}],
        "intConfigs": [{"key": "c", "defaultValue": 4}, {"key": "c", "defaultValue": 5}]}]})")
                  ->GetComponent<RemoteConfigHandler>();
    Server(R"({"a": false, "b": 9, "c": 8})");
    int events = 0;
    handler->OnRemoteConfigsFetched.AddListener([&] { ++events; });
    ASSERT_TRUE(RunUntil([&] { return events > 0; }));
    EXPECT_THAT(Messages(), testing::IsSupersetOf({
                                "Remote config: the key (a) is listed more than once; the repeat in boolConfigs is skipped.",
                                "Remote config: the key (a) is listed more than once; the repeat in floatConfigs is skipped.",
                                "Remote config: the key (c) is listed more than once; the repeat in intConfigs is skipped.",
                            }));
    // The build went on past the repeats: every later key is there and takes its server value.
    EXPECT_FALSE(handler->GetBool("a"));
    EXPECT_FLOAT_EQ(handler->GetFloat("b"), 9.0f);
    EXPECT_EQ(handler->GetInt("c"), 8);
    // The boolean list already holds a, so the float table must not have it.
    EXPECT_EQ(handler->floatConfigsDictionary.count("a"), 0u);
    // Leaves a, b and c, one entry each.
    EXPECT_EQ(handler->GetAllConfigs().size(), 3u);
}

// A handler created after the dependency check has ended cannot wait for its completion to be
// announced; it has to see that the check is already complete. It lists no keys here, and the flag
// and the event are still expected.
TEST_F(RemoteConfigTest, ACheckThatFailedBeforeTheFirstFrameStillEndsTheWait) {
    // With no delay the check can end within the two frames run below, before the handler is
    // spawned.
    Platform({{"AnalyticsSettings", "\"dependencyStatus\": \"UnavailableOther\", \"checkDelay\": 0"}});
    Spawn("Analytics", R"({"name": "Analytics", "components": [{"type": "AnalyticsManager"}]})");
    run->Frames(2);  // the check has ended before the handler exists
    ASSERT_TRUE(AnalyticsManager::Instance->IsDepCheckComplete());
    handler = Spawn("Late", R"({"name": "RemoteConfig", "components": [{"type": "RemoteConfigHandler"}]})")
                  ->GetComponent<RemoteConfigHandler>();
    int events = 0;
    handler->OnRemoteConfigsFetched.AddListener([&] { ++events; });
    run->Frames(2);
    EXPECT_TRUE(handler->configsInitialized);
    EXPECT_EQ(events, 1);
}

// A value that cannot be read as its key's type is refused with a warning, key by key, so one bad
// entry does not hold back the others.
TEST_F(RemoteConfigTest, ServerValuesOfAnotherTypeAreRefusedAndTheDefaultsStay) {
    Launch();
    // Two of these are numbers that do not fit: 1e300 is beyond the largest float, about 3.4e38,
    // and 4294967296 is 2 to the power 32, beyond a 32-bit int.
    Server(R"({"interstitialsEnabled": "maybe", "interstitialTimer": "soon", "interstitialStartTime": 1e300,
               "maxLives": 4294967296, "bannersEnabled": "off", "motd": 12})");
    // This capture hides the fixture's log of the same name and starts before the fetch is
    // awaited, so the refusals land in it.
    engine::LogCapture log;
    ASSERT_TRUE(WaitForEvent());
    const char* refusals[] = {
        "Remote config: the value of (interstitialsEnabled) \"maybe\" is not true or false; the default False stays.",
        "Remote config: the value of (interstitialTimer) \"soon\" is not a number; the default 45.5 stays.",
        "Remote config: the value of (interstitialStartTime) \"1e+300\" is not a number; the default 120 stays.",
        "Remote config: the value of (maxLives) \"4294967296\" is not a whole number; the default 3 stays.",
    };
    for (const char* message : refusals) EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, message)) << message;
    EXPECT_FALSE(handler->GetBool("interstitialsEnabled"));
    EXPECT_FLOAT_EQ(handler->GetFloat("interstitialTimer"), 45.5f);
    EXPECT_FLOAT_EQ(handler->GetFloat("interstitialStartTime"), 120.0f);
    EXPECT_EQ(handler->GetInt("maxLives"), 3);
    // The default is true, so reading false shows that the server's text was taken.
    EXPECT_FALSE(handler->GetBool("bannersEnabled"));  // "off" is a true/false text
    EXPECT_EQ(handler->GetString("motd"), "12");       // any value reads as text
    // The text listing must agree with the typed lookup, so the refused number does not appear
    // here either.
    EXPECT_EQ(handler->GetAllConfigs().at("maxLives"), "3");
}
