// The kit's review prompt: fetched when the review level starts, launched when a level at or past
// it is completed, asked once for good; errors leave it armed; level 0 never asks by itself.

#include "ServicesFixture.h"
#include "engine/core/Launch.h"
#include "engine/platform/LocalStoreReview.h"
#include "kit/progression/ProgressManager.h"
#include "kit/review/GameReviewPrompt.h"

using NorvoKit::ProgressManager;
using NorvoKit::ReviewPrompt::GameReviewPrompt;
using servicestest::ServicesTest;

namespace {

// Fixture that plays level events at the review prompt and counts the review launches. The prompt
// and the progress manager keep their state in statics, so the destructor stops the listening and
// resets the opened level before the next test.
class ReviewPromptTest : public ServicesTest {
protected:
    ~ReviewPromptTest() override {
        GameReviewPrompt::StopListening();
        ProgressManager::openedLevelNumber = -1;
    }
    // Both settings assets must exist before Relaunch reads them. The review level is spliced into
    // the JSON, so Launch(3) writes "Level": 3.
    void Launch(int level, const std::map<std::string, std::string>& platform = {}) {
        Platform(platform);
        run->WriteResource("Norvo Settings/Progress Manager.asset.json",
                           R"({"type": "NorvoKit.ProgressManagerSettings", "Enabled": true})");
        run->WriteResource("Norvo Settings/Game Review Prompt.asset.json",
                           R"({"type": "NorvoKit.ReviewPrompt.GameReviewPromptSettings", "Level": )" +
                               std::to_string(level) + "}");
        Relaunch();
    }
    // Stands for starting the game again: loaded resources are dropped and both initialisers run,
    // but the saved preferences stay. That is how a second launch learns that the prompt was
    // already shown.
    void Relaunch() {
        engine::Resources::UnloadAll();
        NorvoKit::NorvoSettings::Initialize();
        GameReviewPrompt::Initialize();
    }
    void Start(int level) {
        // The event carries no level, so the number has to be in place before it is raised. The
        // frames afterwards let the review request finish.
        ProgressManager::openedLevelNumber = level;
        ProgressManager::OnLevelStarted.Invoke();
        run->Frames(30);
    }
    void Complete(int level) {
        ProgressManager::openedLevelNumber = level;
        ProgressManager::OnLevelCompleted.Invoke();
        run->Frames(30);
    }
    int Launches() { return Services().Review().Launches(); }
};

}  // namespace

TEST_F(ReviewPromptTest, AskedOnceAtItsLevelAndNeverAgain) {
    Launch(3);
    ASSERT_TRUE(GameReviewPrompt::monoBridge);
    Start(2);
    EXPECT_FALSE(GameReviewPrompt::playReviewInfo);
    Start(3);
    EXPECT_TRUE(GameReviewPrompt::playReviewInfo);
    // The information is already fetched here, so only the level comparison, 2 against 3, holds
    // the launch back.
    Complete(2);  // below the review level
    EXPECT_EQ(Launches(), 0);
    Complete(3);
    EXPECT_EQ(Launches(), 1);
    EXPECT_TRUE(GameReviewPrompt::promptShown);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(GameReviewPrompt::kShownKey), 1);
    // Launching uses the information up.
    EXPECT_FALSE(GameReviewPrompt::playReviewInfo);

    // Listening has stopped: the review level again asks nothing.
    Start(3);
    Complete(5);
    EXPECT_EQ(Launches(), 1);
    // And the next launch of the game does not listen at all.
    Relaunch();
    EXPECT_TRUE(GameReviewPrompt::promptShown);
    Start(3);
    EXPECT_FALSE(GameReviewPrompt::playReviewInfo);
}

TEST_F(ReviewPromptTest, ALaterLevelLaunchesWhenTheInformationIsThere) {
    Launch(3);
    Start(3);
    // The fetch happened at level 3, and completing 5 is enough because any level from the review
    // level upwards counts.
    Complete(5);
    EXPECT_EQ(Launches(), 1);
}

TEST_F(ReviewPromptTest, ALaunchErrorLeavesThePromptArmed) {
    Launch(3, {{"StoreReviewSettings", "\"launchFails\": true"}});
    Start(3);
    Complete(3);
    EXPECT_FALSE(GameReviewPrompt::promptShown);
    // The shown key is written only after a successful launch, so a failed one does not use up the
    // single chance.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(GameReviewPrompt::kShownKey));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Error launching review flow"));
    // The information was used up; a new fetch at the review level arms it again.
    EXPECT_FALSE(GameReviewPrompt::playReviewInfo);
    Start(3);
    EXPECT_TRUE(GameReviewPrompt::playReviewInfo);
}

TEST_F(ReviewPromptTest, LevelZeroNeverAsksByItselfButCallersCan) {
    Launch(0);
    Start(1);
    EXPECT_FALSE(GameReviewPrompt::playReviewInfo);
    Complete(1);
    EXPECT_EQ(Launches(), 0);
    GameReviewPrompt::ShowPrompt();  // nothing fetched: does nothing
    run->Frames(30);
    EXPECT_EQ(Launches(), 0);
    // With the review level at 0 a caller's fetch passes without the bypass, unlike the fetch off
    // the review level in the next test.
    GameReviewPrompt::GetPlayReviewInfo(false);
    run->Frames(30);
    ASSERT_TRUE(GameReviewPrompt::playReviewInfo);
    GameReviewPrompt::ShowPrompt();
    run->Frames(30);
    EXPECT_EQ(Launches(), 1);
}

TEST_F(ReviewPromptTest, OffTheReviewLevelACallerFetchNeedsTheBypass) {
    Launch(3);
    // Set directly, without raising the level event, so that the only fetches are the calls below.
    ProgressManager::openedLevelNumber = 1;
    GameReviewPrompt::GetPlayReviewInfo(false);
    run->Frames(30);
    EXPECT_FALSE(GameReviewPrompt::playReviewInfo);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Can't get play review info; this isnt't the review level."));
    // True skips the level check that refused the same call above, although the opened level is
    // still 1.
    GameReviewPrompt::GetPlayReviewInfo(true);
    run->Frames(30);
    EXPECT_TRUE(GameReviewPrompt::playReviewInfo);
}

TEST(KitServiceHooks, NotificationsAndReviewPromptInitialiseBeforeTheFirstScene) {
    // Looks only at the registered names, so it needs no runtime. Other hooks may be registered at
    // this stage as well.
    EXPECT_THAT(engine::LaunchHooks::Names(engine::LaunchStage::BeforeSceneLoad),
                testing::IsSupersetOf({"NotificationsManager.Initialize", "GameReviewPrompt.Initialize"}));
}
