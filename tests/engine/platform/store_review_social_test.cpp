// The store review and social stand-ins: review information good for one launch, failures from
// the settings, the window's review panel closing itself or at its button; the social SDK's
// start-up and activation, which never hides the game.

#include "PlatformFixture.h"
#include "engine/platform/LocalSocialSdk.h"
#include "engine/platform/LocalStoreReview.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/SocialSdk.h"
#include "engine/platform/StoreReview.h"
#include "engine/time/Time.h"

using namespace engine;
using platform_test::PlatformTest;

namespace {

class ReviewTest : public PlatformTest {
protected:
    // Returns the information that a launch needs. A test of a failing request passes the code it
    // expects.
    ReviewInfo Request(StoreReview& review, ReviewErrorCode expected = ReviewErrorCode::NoError) {
        std::optional<ReviewErrorCode> code;
        ReviewInfo info;
        review.RequestReviewInfo([&](ReviewErrorCode c, ReviewInfo i) { code = c, info = i; });
        EXPECT_TRUE(RunUntil([&] { return code.has_value(); }));
        // Comparing the optional itself makes a missing answer fail here too.
        EXPECT_EQ(code, expected);
        return info;
    }
    // The wait is bounded and not asserted: without an answer the result is empty, and the
    // caller's comparison with a code fails.
    std::optional<ReviewErrorCode> Launch(StoreReview& review, ReviewInfo info) {
        std::optional<ReviewErrorCode> code;
        review.LaunchReviewFlow(info, [&](ReviewErrorCode c) { code = c; });
        RunUntil([&] { return code.has_value(); }, 60);
        return code;
    }
};

}  // namespace

TEST_F(ReviewTest, ReviewInformationIsGoodForOneLaunch) {
    Start();
    StoreReview* review = StoreReview::Current();
    ReviewInfo info = Request(*review);
    EXPECT_EQ(Launch(*review, info), ReviewErrorCode::NoError);
    // The first launch used the information up, so the same object is now refused, just like one
    // that never came from a request.
    EXPECT_EQ(Launch(*review, info), ReviewErrorCode::InvalidRequest);
    EXPECT_EQ(Launch(*review, ReviewInfo{}), ReviewErrorCode::InvalidRequest);
    // Refused launches are not counted.
    EXPECT_EQ(run->Rt().GetService<PlatformServices>().Review().Launches(), 1);
}

TEST_F(ReviewTest, FailuresComeFromTheSettings) {
    // The fragment has to be set before Start, which is why the second half builds a new runtime
    // for its own setting.
    reviewExtra = "\"requestFails\": true";
    Start();
    Request(*StoreReview::Current(), ReviewErrorCode::ErrorRequestingFlow);

    run.reset();
    run = std::make_unique<test::TestRuntime>();
    reviewExtra = "\"launchFails\": true";
    Start();
    StoreReview* review = StoreReview::Current();
    // The request succeeds in this run, so the error can only come from the launch.
    EXPECT_EQ(Launch(*review, Request(*review)), ReviewErrorCode::ErrorLaunchingFlow);
    EXPECT_EQ(run->Rt().GetService<PlatformServices>().Review().Launches(), 0);
}

TEST_F(PlatformTest, ReviewPanelInTheWindowClosesItselfOrAtItsButton) {
    MainThreadQueue queue;
    auto settings = std::make_unique<StoreReviewSettings>();
    settings->delay = 0;
    settings->panelDuration = 2;
    // Built by hand with headless off to get the panel, so the test itself must drain the queue
    // and call Tick. The queue is declared first and therefore outlives the review object that was
    // given it.
    LocalStoreReview review(std::move(settings), queue, /*headless=*/false);
    ReviewInfo info;
    review.RequestReviewInfo([&](ReviewErrorCode, ReviewInfo i) { info = i; });
    // Even with a delay of 0 the answer goes through the queue; until it is drained, info is still
    // empty.
    queue.Drain(Time::RealtimeAsDouble());
    std::vector<ReviewErrorCode> ends;
    review.LaunchReviewFlow(info, [&](ReviewErrorCode c) { ends.push_back(c); });
    double opened = Time::RealtimeAsDouble();
    EXPECT_TRUE(review.Panel().visible);
    review.Tick(opened + 1);
    EXPECT_TRUE(review.Panel().visible);
    // A panel of 2 s ticked 1 s after opening has exactly 1 s left.
    EXPECT_DOUBLE_EQ(review.Panel().secondsLeft, 1.0);
    // The end is inclusive: the panel closes at exactly 2 s, not at the first tick after it.
    review.Tick(opened + 2);
    EXPECT_FALSE(review.Panel().visible);
    EXPECT_EQ(ends, std::vector<ReviewErrorCode>{ReviewErrorCode::NoError});

    // The first launch consumed the information, so a second panel needs a new request.
    review.RequestReviewInfo([&](ReviewErrorCode, ReviewInfo i) { info = i; });
    queue.Drain(Time::RealtimeAsDouble());
    review.LaunchReviewFlow(info, [&](ReviewErrorCode c) { ends.push_back(c); });
    review.ClosePanel();
    EXPECT_FALSE(review.Panel().visible);
    // The button ends the flow at once, without a Tick, and adds one answer to the first.
    EXPECT_EQ(ends.size(), 2u);
}

TEST_F(PlatformTest, SocialSdkInitialisesAndNeverHidesTheGame) {
    Start();
    SocialSdk* social = SocialSdk::Current();
    social->ActivateApp();  // before initialisation: ignored
    int initCalls = 0, hideCalls = 0;
    social->Initialize([&] { ++initCalls; }, [&](bool) { ++hideCalls; });
    // Initialize only starts the work; the SDK becomes ready on a later frame.
    EXPECT_FALSE(social->IsInitialized());
    ASSERT_TRUE(RunUntil([&] { return initCalls > 0; }));
    EXPECT_TRUE(social->IsInitialized());
    social->ActivateApp();
    // The extra frames give a repeated start-up callback or a late hide callback time to show up.
    run->Frames(120);
    EXPECT_EQ(initCalls, 1);
    EXPECT_EQ(hideCalls, 0);
    // The early ActivateApp was dropped, not kept for later, so only the second call counts.
    EXPECT_EQ(run->Rt().GetService<PlatformServices>().Social().Activations(), 1);
}
