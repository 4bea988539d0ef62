// The header-bidding, cross-promotion and publisher stand-ins, and the ad SDK's per-ad extra
// parameters: bids answer after their delay (or fail without fill, or before the bidder started)
// and a destroyed request never answers; the cross-promotion view only shows once started; the
// publisher's reports land as typed JSON lines in the save folder.

#include <nlohmann/json.hpp>

#include "PlatformFixture.h"
#include "engine/platform/CrossPromoView.h"
#include "engine/platform/HeaderBiddingSdk.h"
#include "engine/platform/LocalAdMediation.h"
#include "engine/platform/LocalHeaderBidding.h"
#include "engine/platform/LocalPublisherSdk.h"
#include "engine/platform/PublisherSdk.h"

using namespace engine;
using platform_test::PlatformTest;

namespace {
// Adds nothing to PlatformTest; it gives these tests a suite name of their own and BidAnswers a
// base.
class OutsideAdsTest : public PlatformTest {};
}  // namespace

// One row of the table below: `extra` is appended to the bidder's settings, `start` decides
// whether Initialize is called, and the last two are the expected answer.
struct BidCase {
    const char* name;
    const char* extra;
    bool start;
    bool success;
    const char* error;
};
// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class BidAnswers : public OutsideAdsTest, public ::testing::WithParamInterface<BidCase> {};

TEST_P(BidAnswers, ComeAfterTheirDelayOrFail) {
    const BidCase& c = GetParam();
    // Start writes this member into the settings file, so it has to be set first.
    biddingExtra = c.extra;
    Start();
    HeaderBiddingSdk* bidder = HeaderBiddingSdk::Current();
    ASSERT_NE(bidder, nullptr);
    HeaderBiddingConfig config;
    config.appId = "bidder-app";
    if (c.start) bidder->Initialize(config);
    std::vector<BidAnswer> answers;
    bidder->RequestBannerBid("slot-1", 320, 50, [&](const BidAnswer& a) { answers.push_back(a); });
    // One frame is about 0.017 s, well under the 0.1 s bidDelay. This holds for the failing rows
    // too: even a bidder that was never started answers later, not within the request.
    run->Frames(1);
    EXPECT_TRUE(answers.empty()) << "answers come after a real-time delay";
    ASSERT_TRUE(RunUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers[0].success, c.success);
    EXPECT_EQ(answers[0].error, c.error);
    if (c.success) {
        // The answer names the kind and size asked for, which ties it to this request.
        EXPECT_NE(answers[0].response.find("banner 320x50"), std::string::npos);
    }
}

// NotStarted leaves `fill` alone, so its error can only come from the skipped Initialize. The last
// argument names each case, for example Bidder/BidAnswers.ComeAfterTheirDelayOrFail/NoFill; those
// names must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Bidder, BidAnswers,
                         ::testing::Values(BidCase{"Fill", "", true, true, ""},
                                           BidCase{"NoFill", "\"fill\": false", true, false, "no bid"},
                                           BidCase{"NotStarted", "", false, false, "the bidder is not started"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutsideAdsTest, ADestroyedBidRequestNeverAnswers) {
    Start();
    HeaderBiddingSdk* bidder = HeaderBiddingSdk::Current();
    bidder->Initialize(HeaderBiddingConfig{});
    int answers = 0;
    BidRequestId first = bidder->RequestInterstitialBid("slot", 320, 480, [&](const BidAnswer&) { ++answers; });
    // Adds 10 where the first adds 1, so the total tells who answered: 10 is the second alone, 11
    // both, 1 the wrong one destroyed, 20 the second one twice.
    bidder->RequestInterstitialBid("slot", 320, 480, [&](const BidAnswer&) { answers += 10; });
    // Destroyed before any frame runs, while its answer is still pending.
    bidder->DestroyRequest(first);
    run->Frames(60);
    EXPECT_EQ(answers, 10);
    // The record is of requests made, so the destroyed one stays in it.
    EXPECT_EQ(dynamic_cast<LocalHeaderBidding*>(bidder)->Requests(),
              (std::vector<std::string>{"interstitial 320x480", "interstitial 320x480"}));
}

TEST_F(OutsideAdsTest, CrossPromotionShowsOnlyOnceStarted) {
    Start();
    CrossPromoView* view = CrossPromoView::Current();
    // Before Start this call has no visible effect, and it raises no error either.
    view->Show(10, 20, 30, 40, 0);
    EXPECT_FALSE(view->View().visible);
    view->Start();
    view->Show(10, 20, 30, 40, 15);
    CrossPromoViewState s = view->View();
    EXPECT_TRUE(s.visible);
    // The title comes from the CrossPromoSettings that the fixture writes; Show passes only place,
    // size and rotation.
    EXPECT_EQ(s.title, "Promo");
    EXPECT_FLOAT_EQ(s.wPercent, 30);
    EXPECT_FLOAT_EQ(s.rotationDegrees, 15);
    view->Hide();
    EXPECT_FALSE(view->View().visible);
}

TEST_F(OutsideAdsTest, PublisherReportsAreTypedJsonLines) {
    Start();
    PublisherSdk* publisher = PublisherSdk::Current();
    // Level 3 and attempt 2 differ on purpose for the checks below: equal numbers would hide the
    // two being swapped.
    publisher->ReportLevel(PublisherLevelEvent::Start, 3, 2, "Level", "Level", {AnalyticsParameter::Int("Character", 1)});
    publisher->ReportRewardedVideo(PublisherAdEvent::Collect, "revive_loseScreen", "Net",
                                   {AnalyticsParameter::Double("Revenue", 0.5), AnalyticsParameter::Text("Reward", "1 coin")});
    publisher->ReportOptions("Music OFF", "Settings");
    publisher->CustomEvent("First_launch", {});
    // The file name is the fixture's `recordsFile`. No frame has run since the reports, so each
    // must be written before its call returns, one line per call and in call order.
    auto lines = Lines(SaveDir() / "publisher.jsonl");
    ASSERT_EQ(lines.size(), 4u);
    auto level = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(level["kind"], "level");
    EXPECT_EQ(level["event"], "start");
    EXPECT_EQ(level["level"], 3);
    EXPECT_EQ(level["attempt"], 2);
    // The number types have to survive the writing: Int stays a JSON integer, and Double a float,
    // rather than both becoming text.
    EXPECT_TRUE(level["data"]["Character"].is_number_integer());
    auto collect = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(collect["kind"], "rewarded");
    EXPECT_EQ(collect["event"], "collect");
    EXPECT_TRUE(collect["data"]["Revenue"].is_number_float());
    EXPECT_EQ(collect["data"]["Reward"], "1 coin");
    // Options carry their text under "action", custom events under "name".
    EXPECT_EQ(nlohmann::json::parse(lines[2])["action"], "Music OFF");
    EXPECT_EQ(nlohmann::json::parse(lines[3])["name"], "First_launch");
}

TEST_F(OutsideAdsTest, ExtraParametersAreKeptPerAdUnit) {
    auto& services = Start();
    AdMediationSdk* sdk = AdMediationSdk::Current();
    sdk->SetLocalExtraParameter("unit-a", "bid", "answer-a");
    sdk->SetLocalExtraParameter("unit-b", "bid", "answer-b");
    // Same unit and name as the first call, so the newer value replaces the older one and unit-b
    // keeps its own.
    sdk->SetLocalExtraParameter("unit-a", "bid", "answer-a2");
    EXPECT_EQ(services.Ads().LocalExtraParameter("unit-a", "bid"), "answer-a2");
    EXPECT_EQ(services.Ads().LocalExtraParameter("unit-b", "bid"), "answer-b");
    // A unit with nothing set gives an empty string and never borrows another unit's value.
    EXPECT_EQ(services.Ads().LocalExtraParameter("unit-c", "bid"), "");
}
