// The consent stand-in: where consent applies the dialog opens and is answered (headless from its
// setting, or by a test pressing its buttons), the answer is kept in the preferences store and
// used on the next launch; where it does not apply, ads are allowed at once. The attribution
// stand-in starts only once the answer is known, and never after a decline.

#include <nlohmann/json.hpp>

#include "PlatformFixture.h"
#include "engine/platform/AttributionSdk.h"
#include "engine/platform/ConsentModule.h"
#include "engine/platform/LocalAttribution.h"
#include "engine/platform/LocalConsentModule.h"

using namespace engine;
using platform_test::kAppToken;
using platform_test::PlatformTest;

namespace {

struct ConsentEvents {
    int updated = 0, opened = 0, closed = 0;
    // The listeners capture this and are not removed here, so the counter object has to stay in
    // place for as long as the module may raise events.
    void Attach(ConsentModule& c) {
        c.AdConsentUpdated.AddListener([this] { ++updated; });
        c.Opened.AddListener([this] { ++opened; });
        c.Closed.AddListener([this] { ++closed; });
    }
};

}  // namespace

TEST_F(PlatformTest, HeadlessConsentIsAnsweredFromItsSettingAndKept) {
    for (auto [answer, granted] : {std::pair{"Accept", true}, std::pair{"Decline", false}}) {
        SCOPED_TRACE(answer);
        // PlayerPrefs outlives the run. Without the clearing, the 1 kept by the Accept pass would
        // answer the Decline pass before its dialog could open.
        run.reset();
        PlayerPrefs::DeleteAll();
        run = std::make_unique<test::TestRuntime>();
        Start({}, std::string("\"headlessAnswer\": \"") + answer + "\"");
        ConsentModule* consent = ConsentModule::Current();
        ConsentEvents events;
        events.Attach(*consent);
        consent->Initialize(ConsentUserStatus::Applies);
        EXPECT_TRUE(consent->IsActive());
        // Checked before any frame runs: Initialize opens the dialog inside the call, but the
        // headless answer comes only on a later frame.
        EXPECT_FALSE(consent->IsConsentKnown());
        EXPECT_EQ(events.opened, 1);
        ASSERT_TRUE(RunUntil([&] { return !consent->IsActive(); }));
        EXPECT_TRUE(consent->IsConsentKnown());
        EXPECT_EQ(consent->IsAdConsentGranted(), granted);
        EXPECT_EQ(events.updated, 1);
        EXPECT_EQ(events.closed, 1);
        // The default of -1 keeps "nothing stored" apart from a stored decline, which is 0.
        EXPECT_EQ(PlayerPrefs::GetInt(LocalConsentModule::AnswerKey, -1), granted ? 1 : 0);

        // The next launch uses the kept answer without opening the dialog.
        run.reset();
        // The preferences are deliberately not deleted here, which is what makes this a relaunch
        // rather than a first start.
        run = std::make_unique<test::TestRuntime>();
        Start();
        ConsentModule* again = ConsentModule::Current();
        ConsentEvents later;
        later.Attach(*again);
        again->Initialize(ConsentUserStatus::Applies);
        EXPECT_FALSE(again->IsActive());
        EXPECT_EQ(again->IsAdConsentGranted(), granted);
        EXPECT_EQ(later.opened, 0);
        // Listeners still get one update when the answer comes from the store, so code waiting on
        // AdConsentUpdated works the same with or without a dialog.
        EXPECT_EQ(later.updated, 1);
    }
}

TEST_F(PlatformTest, ConsentLeftOpenWaitsForTheDialogsButtons) {
    std::string error;
    // The "open" switch overrides the headless answer, so the dialog stays up until the test
    // presses a button.
    ASSERT_TRUE(ApplyPlatformSwitches(PlatformSwitches{"open", {}, {}, {}}, error));
    Start();
    ConsentModule* consent = ConsentModule::Current();
    ConsentEvents events;
    events.Attach(*consent);
    consent->Initialize(ConsentUserStatus::Undetermined);
    // At sixty frames a second this is five seconds, ample time for an automatic answer to show
    // itself if the switch were ignored.
    run->Frames(300);
    EXPECT_TRUE(consent->IsActive());
    EXPECT_TRUE(consent->Dialog().open);
    consent->Decline();
    EXPECT_FALSE(consent->IsActive());
    EXPECT_FALSE(consent->IsAdConsentGranted());
    EXPECT_EQ(events.closed, 1);
    // Asked again from the settings, the player accepts.
    consent->Show();
    // Show opens the dialog even though an answer is already known: one opening came from
    // Initialize and one from here.
    EXPECT_EQ(events.opened, 2);
    consent->Accept();
    EXPECT_TRUE(consent->IsAdConsentGranted());
    EXPECT_EQ(PlayerPrefs::GetInt(LocalConsentModule::AnswerKey, -1), 1);
    // One update for the decline and one for the acceptance; reopening the dialog adds none.
    EXPECT_EQ(events.updated, 2);
}

TEST_F(PlatformTest, ConsentThatDoesNotApplyAllowsAdsWithoutADialog) {
    Start();
    ConsentModule* consent = ConsentModule::Current();
    ConsentEvents events;
    events.Attach(*consent);
    consent->Initialize(ConsentUserStatus::DoesNotApply);
    EXPECT_FALSE(consent->IsActive());
    EXPECT_TRUE(consent->IsConsentKnown());
    EXPECT_TRUE(consent->IsAdConsentGranted());
    EXPECT_EQ(events.opened, 0);
    // The update is raised inside Initialize, since no frame has run between the two.
    EXPECT_EQ(events.updated, 1);
}

TEST_F(PlatformTest, AttributionWaitsForConsentAndWritesJsonLines) {
    Start();
    ConsentModule* consent = ConsentModule::Current();
    AttributionSdk* attribution = AttributionSdk::Current();
    // Start comes before the consent is known. The request is remembered, so IsEnabled turns true
    // later without a second Start.
    attribution->Start(AttributionConfig{kAppToken, AttributionEnvironment::Sandbox, AttributionLogLevel::Verbose, true});
    attribution->TrackEvent("early1", "too_early");  // consent not known yet: dropped
    EXPECT_FALSE(attribution->IsEnabled());
    consent->Initialize(ConsentUserStatus::Applies);
    ASSERT_TRUE(RunUntil([&] { return attribution->IsEnabled(); }));

    attribution->TrackEvent("abc123", "level_complete");
    attribution->TrackAdRevenue(AdRevenueRecord{"local_mediation", 0.02, "USD", "Test Network", "aaaa1111bbbb2222", "rewarded-test"});
    auto lines = Lines(SaveDir() / "attribution.jsonl");
    // Exactly two lines also proves that "early1" was dropped and not queued for later. It is an
    // ASSERT because the code below indexes both lines, which stand in call order.
    ASSERT_EQ(lines.size(), 2u);
    auto event = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(event["kind"], "event");
    EXPECT_EQ(event["token"], "abc123");
    EXPECT_EQ(event["callbackId"], "level_complete");
    auto revenue = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(revenue["kind"], "adRevenue");
    EXPECT_DOUBLE_EQ(revenue["revenue"].get<double>(), 0.02);
    EXPECT_EQ(revenue["currency"], "USD");
    EXPECT_EQ(revenue["placement"], "rewarded-test");
    EXPECT_EQ(attribution->TrackingAuthorizationStatus(), -1);
}

TEST_F(PlatformTest, AttributionNeverStartsAfterTheConsentWasDeclined) {
    Start({}, "\"headlessAnswer\": \"Decline\"");
    ConsentModule* consent = ConsentModule::Current();
    consent->Initialize(ConsentUserStatus::Applies);
    // Here the order is reversed from the test above: the decline is already known when Start is
    // called, so Start itself has to honour it.
    ASSERT_TRUE(RunUntil([&] { return consent->IsConsentKnown(); }));
    AttributionSdk* attribution = AttributionSdk::Current();
    attribution->Start(AttributionConfig{kAppToken});
    // Gives a start that is merely delayed about a second to reveal itself.
    run->Frames(60);
    EXPECT_FALSE(attribution->IsEnabled());
    attribution->TrackEvent("abc123");
    // The dropped event must not even create the file, so its absence is checked rather than its
    // length.
    EXPECT_FALSE(std::filesystem::exists(SaveDir() / "attribution.jsonl"));
}

TEST_F(PlatformTest, DecliningLaterStopsAttribution) {
    std::string error;
    ASSERT_TRUE(ApplyPlatformSwitches(PlatformSwitches{"open", {}, {}, {}}, error));
    Start();
    ConsentModule* consent = ConsentModule::Current();
    AttributionSdk* attribution = AttributionSdk::Current();
    consent->Initialize(ConsentUserStatus::Applies);
    // Start is requested while the dialog is still open; Accept then enables attribution within
    // its own call, with no frame in between.
    attribution->Start(AttributionConfig{kAppToken});
    consent->Accept();
    EXPECT_TRUE(attribution->IsEnabled());
    consent->Show();
    consent->Decline();
    // Withdrawing consent works on attribution that is already running, and again before the next
    // frame.
    EXPECT_FALSE(attribution->IsEnabled());
}
