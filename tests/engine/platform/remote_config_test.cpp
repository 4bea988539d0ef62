// The remote-config stand-in: typed values with defaults, a fetch that reads the data folder's
// values (or the save folder's override), failure and time-out keeping the defaults, the cache
// that serves a fetch within its expiration, and the gate of the back end's dependency check.

#include "PlatformFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/AnalyticsBackEnd.h"
#include "engine/platform/LocalRemoteConfig.h"

using namespace engine;
using platform_test::PlatformTest;

namespace {

// The three values shared with the defaults in Begin all differ from them, so a read shows which
// source answered. "greeting" exists only here and "bannersEnabled" only among the defaults, which
// covers a key missing on either side.
const char* kServerValues =
    R"({"interstitialsEnabled": false, "interstitialStartTime": 200.5, "interstitialTimer": 45, "greeting": "hi"})";

// Service calls answer through callbacks on later frames, so each helper starts an operation and
// runs frames until its callback has fired.
class RemoteConfigTest : public PlatformTest {
protected:
    // The dependency check has to end before any fetch, because a fetch made earlier fails.
    // remoteExtra is a fragment of JSON settings text, such as "fetchMode" with its value, and it
    // must be passed here because Start takes it.
    RemoteConfigService* Begin(const std::string& remoteExtra = {}) {
        run->WriteData("remoteconfig/defaults.json", kServerValues);
        Start({}, {}, {}, remoteExtra);
        bool checked = false;
        // Only the end of the check matters here; its status is not looked at.
        AnalyticsBackEnd::Current()->CheckAndFixDependencies([&](DependencyStatus) { checked = true; });
        EXPECT_TRUE(RunUntil([&] { return checked; }));
        RemoteConfigService* rc = RemoteConfigService::Current();
        bool set = false;
        rc->SetDefaults({{"interstitialsEnabled", ConfigValue::FromBool(true)},
                         {"interstitialStartTime", ConfigValue::FromDouble(170)},
                         {"interstitialTimer", ConfigValue::FromLong(60)},
                         {"bannersEnabled", ConfigValue::FromBool(true)}},
                        [&] { set = true; });
        EXPECT_TRUE(RunUntil([&] { return set; }));
        return rc;
    }
    // Returns the callback's result. When frames is given, it receives the number of polls that
    // found no result yet, which stands for the length of the wait.
    FetchResult FetchAndWait(RemoteConfigService* rc, double expiration, int* frames = nullptr) {
        std::optional<FetchResult> result;
        rc->Fetch(expiration, [&](FetchResult r) { result = r; });
        // No frame has run since the call, so this also proves that a fetch does not finish inside
        // Fetch itself.
        EXPECT_EQ(rc->FetchStatus(), LastFetchStatus::Pending);
        int n = 0;
        // The comma expression counts the poll and then yields false. Once the result is there,
        // the left side short-circuits and the count stops.
        EXPECT_TRUE(RunUntil([&] { return result.has_value() || (++n, false); }));
        if (frames) *frames = n;
        // If no result came, the expectation above has already failed; the default result lets the
        // test go on without reading an empty optional.
        return result.value_or(FetchResult{});
    }
    // The callback's flag is ignored, so the helper also serves after a failed fetch.
    void ActivateAndWait(RemoteConfigService* rc) {
        bool activated = false;
        rc->Activate([&](bool) { activated = true; });
        EXPECT_TRUE(RunUntil([&] { return activated; }));
    }
};

}  // namespace

TEST_F(RemoteConfigTest, DefaultsAnswerBeforeAnyFetch) {
    RemoteConfigService* rc = Begin();
    EXPECT_TRUE(rc->GetValue("interstitialsEnabled").BoolValue());
    EXPECT_DOUBLE_EQ(rc->GetValue("interstitialStartTime").DoubleValue(), 170.0);
    EXPECT_EQ(rc->GetValue("interstitialTimer").LongValue(), 60);
    EXPECT_EQ(rc->GetValue("interstitialTimer").source, ConfigValueSource::Default);
    // An unknown key still gives a value, marked Static, so callers can tell it from a default.
    EXPECT_EQ(rc->GetValue("unknown").source, ConfigValueSource::Static);
    // Just the four defaults: asking for "unknown" did not add an entry.
    EXPECT_EQ(rc->AllValues().size(), 4u);
}

TEST_F(RemoteConfigTest, SuccessfulFetchActivatesTheServerValuesTyped) {
    RemoteConfigService* rc = Begin();
    FetchResult r = FetchAndWait(rc, 43200);
    EXPECT_TRUE(r.completed);
    EXPECT_EQ(r.status, LastFetchStatus::Success);
    EXPECT_EQ(rc->FetchStatus(), LastFetchStatus::Success);
    // Fetched values wait for activation.
    EXPECT_TRUE(rc->GetValue("interstitialsEnabled").BoolValue());
    ActivateAndWait(rc);
    EXPECT_FALSE(rc->GetValue("interstitialsEnabled").BoolValue());
    EXPECT_DOUBLE_EQ(rc->GetValue("interstitialStartTime").DoubleValue(), 200.5);
    // LongValue drops the fraction of 200.5, while the strict AsLong refuses such a value, as
    // ConfigValueTest shows with 60.5.
    EXPECT_EQ(rc->GetValue("interstitialStartTime").LongValue(), 200);
    EXPECT_EQ(rc->GetValue("interstitialTimer").LongValue(), 45);
    EXPECT_EQ(rc->GetValue("interstitialTimer").source, ConfigValueSource::Remote);
    EXPECT_EQ(rc->GetValue("greeting").StringValue(), "hi");
    // A key the server does not have keeps its default.
    EXPECT_TRUE(rc->GetValue("bannersEnabled").BoolValue());
    EXPECT_EQ(rc->GetValue("bannersEnabled").source, ConfigValueSource::Default);
    // The union of both sources: four default keys plus "greeting". The three shared keys count
    // once.
    EXPECT_EQ(rc->AllValues().size(), 5u);
}

TEST_F(RemoteConfigTest, OverrideFileInTheSaveFolderWins) {
    RemoteConfigService* rc = Begin();
    // The file is written after the service has started, so the fetch itself has to find it. It
    // replaces the data folder's values as a whole and is not merged with them.
    std::ofstream(SaveDir() / "remote-config.json") << R"({"interstitialTimer": 30})";
    FetchAndWait(rc, 43200);
    ActivateAndWait(rc);
    EXPECT_EQ(rc->GetValue("interstitialTimer").LongValue(), 30);
    EXPECT_TRUE(rc->GetValue("interstitialsEnabled").BoolValue());  // not in the override: default
}

TEST_F(RemoteConfigTest, FailuresKeepTheDefaults) {
    // The settings fragment goes to Begin. Only a time-out reports completed as false; the other
    // failures count as completed fetches.
    struct Case {
        const char* settings;
        bool completed;
        FetchFailureReason reason;
    };
    for (const Case& c : {Case{"\"fetchMode\": \"Failure\"", true, FetchFailureReason::Error},
                          Case{"\"fetchMode\": \"TimeOut\"", false, FetchFailureReason::TimedOut},
                          Case{"\"valuesFile\": \"remoteconfig/missing.json\"", true, FetchFailureReason::Error}}) {
        SCOPED_TRACE(c.settings);
        run.reset();
        run.reset();
        // Each case starts with empty preferences and a new runtime, so nothing stored by the case
        // before can answer for it.
        PlayerPrefs::DeleteAll();
        run = std::make_unique<test::TestRuntime>();
        RemoteConfigService* rc = Begin(c.settings);
        FetchResult r = FetchAndWait(rc, 43200);
        EXPECT_EQ(r.completed, c.completed);
        EXPECT_EQ(r.status, LastFetchStatus::Failure);
        EXPECT_EQ(rc->FetchStatus(), LastFetchStatus::Failure);
        EXPECT_EQ(rc->LastFailureReason(), c.reason);
        // Activating after a failed fetch must change nothing: the timer stays at the default 60
        // and does not become the server's 45.
        ActivateAndWait(rc);
        EXPECT_EQ(rc->GetValue("interstitialTimer").LongValue(), 60);
        EXPECT_TRUE(rc->GetValue("interstitialsEnabled").BoolValue());
    }
}

TEST_F(RemoteConfigTest, TimeOutEndsOnlyAfterItsTimeout) {
    RemoteConfigService* rc = Begin("\"fetchMode\": \"TimeOut\", \"timeout\": 2");
    int frames = 0;
    FetchAndWait(rc, 43200, &frames);
    // Two seconds make about 120 polls, so 110 leaves some slack, while the fetch delay alone
    // would give about 6.
    EXPECT_GE(frames, 110);  // 2 s of real time at 60 frames a second, not the 0.1 s fetch delay
}

TEST_F(RemoteConfigTest, FetchWithinTheCacheExpirationIsServedFromTheCache) {
    RemoteConfigService* rc = Begin();
    auto& local = run->Rt().GetService<PlatformServices>().RemoteConfig();
    double wall = 1'000'000;
    // The clock reads wall by reference, so adding to wall moves the service's time without
    // waiting.
    local.clock = [&] { return wall; };
    FetchAndWait(rc, 43200);
    ActivateAndWait(rc);
    EXPECT_EQ(rc->GetValue("interstitialTimer").LongValue(), 45);

    // The server changes; within the expiration the cached values come back.
    run->WriteData("remoteconfig/defaults.json", R"({"interstitialTimer": 20})");
    wall += 3600;
    // Only 3600 has passed of the allowed 43200, so the fetch reports Success without seeing the
    // new 20.
    EXPECT_EQ(FetchAndWait(rc, 43200).status, LastFetchStatus::Success);
    ActivateAndWait(rc);
    EXPECT_EQ(rc->GetValue("interstitialTimer").LongValue(), 45);

    // Past the expiration the server is asked again.
    wall += 43200;
    // The clock now stands 3600 + 43200 = 46800 past the fetch that filled the cache, so the
    // cached 45 has expired.
    FetchAndWait(rc, 43200);
    ActivateAndWait(rc);
    EXPECT_EQ(rc->GetValue("interstitialTimer").LongValue(), 20);
}

// Uses the plain fixture because Begin would run the check. The early fetch must still answer its
// callback, with a failure, so that no caller waits forever.
TEST_F(PlatformTest, FetchBeforeTheDependencyCheckFails) {
    Start();
    RemoteConfigService* rc = RemoteConfigService::Current();
    std::optional<FetchResult> result;
    rc->Fetch(0, [&](FetchResult r) { result = r; });
    ASSERT_TRUE(RunUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->status, LastFetchStatus::Failure);
}

TEST_F(RemoteConfigTest, OverrideOutsideTheSaveFolderIsRefused) {
    // A settings path that climbs out, an absolute one, and a link in the save folder that leads out.
    const std::string refused = "\" is refused: it must stay inside the save folder";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"../outside.json", "Remote config: the override file \"../outside.json" + refused},
        {"/ABSOLUTE", "Remote config: the override file \"/ABSOLUTE" + refused},
        {"linked.json", "leads out of the save folder; it is not read"},
    };
    // The pair is copied because the "/ABSOLUTE" entry is only a placeholder: the real path
    // depends on this round's save folder and is filled in below.
    for (auto [file, message] : cases) {
        run.reset();
        PlayerPrefs::DeleteAll();
        run = std::make_unique<test::TestRuntime>();
        // The file really exists beside the save folder, where "../outside.json" leads, so
        // following any of the three paths would give 1 instead of 45.
        const std::filesystem::path outside = SaveDir().parent_path() / "outside.json";
        std::ofstream(outside) << R"({"interstitialTimer": 1})";
        // The link's own name lies inside the save folder, so checking the path's text is not
        // enough; its target has to be resolved.
        std::filesystem::create_symlink(outside, SaveDir() / "linked.json");
        if (file == "/ABSOLUTE") {
            file = outside.string();
            message = "Remote config: the override file \"" + file + refused;
        }
        // Capturing starts before Begin, so a warning is caught whether it comes at start-up or at
        // the fetch.
        LogCapture log;
        RemoteConfigService* rc = Begin("\"overrideFile\": \"" + file + "\"");
        FetchAndWait(rc, 0);
        ActivateAndWait(rc);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, message)) << file;
        EXPECT_EQ(rc->GetValue("interstitialTimer").LongValue(), 45) << file;  // the data folder's value
    }
}

// Unusable entries are dropped one by one: the valid 99 in the same file is still taken.
TEST_F(RemoteConfigTest, ListsObjectsAndNullsAreLeftOutWithAWarning) {
    RemoteConfigService* rc = Begin();
    std::ofstream(SaveDir() / "remote-config.json") << R"({"interstitialTimer": [30], "bannersEnabled": {"on": 1},
        "greeting": null, "interstitialStartTime": 99})";
    LogCapture log;
    FetchAndWait(rc, 0);
    ActivateAndWait(rc);
    for (const char* what : {"\"interstitialTimer\" in ", "\"bannersEnabled\" in ", "\"greeting\" in "})
        EXPECT_TRUE(log.Contains(LogLevel::Warning, what)) << what;
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "is a list; a remote value is a number, text or true/false, so it is left out"));
    EXPECT_EQ(rc->GetValue("interstitialTimer").LongValue(), 60);
    // The dropped entry falls back to the default 60, not to the data folder's 45, because the
    // override file has replaced that source.
    EXPECT_EQ(rc->GetValue("interstitialTimer").source, ConfigValueSource::Default);
    EXPECT_EQ(rc->GetValue("interstitialStartTime").LongValue(), 99);
}

// An empty optional means that the text is refused for that type. "60.0" and "1e3" are whole
// numbers and so read as longs. "1e300" fits a double but not an int64_t, and "1e999" overflows
// even the double. Of the numbers, only "1" also reads as a bool.
TEST(ConfigValueTest, StrictReadsRefuseOtherTypes) {
    struct Case {
        const char* text;
        std::optional<bool> asBool;
        std::optional<int64_t> asLong;
        std::optional<double> asDouble;
    };
    const Case cases[] = {
        {"true", true, std::nullopt, std::nullopt},
        {"OFF", false, std::nullopt, std::nullopt},
        {"1", true, 1, 1.0},
        {"60.0", std::nullopt, 60, 60.0},
        {"1e3", std::nullopt, 1000, 1000.0},
        {"60.5", std::nullopt, std::nullopt, 60.5},
        {"1e999", std::nullopt, std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt, std::nullopt},
        {"1e300", std::nullopt, std::nullopt, 1e300},
        {"abc", std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        ConfigValue v{c.text};
        EXPECT_EQ(v.AsBool(), c.asBool) << c.text;
        EXPECT_EQ(v.AsLong(), c.asLong) << c.text;
        EXPECT_EQ(v.AsDouble(), c.asDouble) << c.text;
    }
}
