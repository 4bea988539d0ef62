// The shipped daily reward headless: a fresh install's first level shows nothing, the first home
// visit opens the screen on day 1 through the world clock, the claim flies the coins and turns the
// home button into its countdown, and a visit a day later counts day 2. ARENA_SCREENSHOT_DIR keeps
// the pictures of the screen and the button.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/platform/LocalHttpClient.h"
#include "engine/platform/PlatformServices.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Presenter.h"
#include "engine/scene/SceneManager.h"
#include "kit/progression/ProgressManager.h"
#include "kit/ui/widgets/QButton.h"
#include "live/daily/DailyRewarder.h"
#include "meta/items/Currency.h"
#include "support/ShippedGame.h"

namespace {

using test::RunUntil;
std::string Active() { return engine::SceneManager::GetActiveScene().name; }

}  // namespace

TEST(ShippedDaily, TheFirstHomeVisitOpensDayOneAndADayLaterDayTwo) {
    test::ShippedGame game;
    test::ShippedGame::ForgetDailyReward();  // a fresh install's daily keys
    engine::Runtime& rt = game.Rt();
    test::TempDir shots;
    // Draws the world as it stands into a 540 by 960 picture, in the folder ARENA_SCREENSHOT_DIR
    // names or else in the test's temporary one. A failed ASSERT leaves only this lambda, so the
    // test goes on without the picture.
    auto shot = [&](const char* name) {
        std::string reason, error;
        auto presenter = engine::Presenter::CreateOffscreen(540, 960, reason);
        ASSERT_NE(presenter, nullptr) << reason;
        presenter->Sprites().LoadFolder(std::string(ARENA_SOURCE_DATA_DIR) + "/sprites");
        presenter->Draw(rt.GetWorld());
        const char* keep = std::getenv("ARENA_SCREENSHOT_DIR");
        EXPECT_TRUE(presenter->SaveScreenshot(std::string(keep ? keep : shots.Path().string()) + "/" + name, error)) << error;
    };
    auto now = std::chrono::system_clock::now();
    // This clock and the local HTTP server's both read the same variable by reference, so changing
    // now later moves them together. They have to agree, as the screen opens on the world clock's
    // answer.
    DailyRewarder::clock = [&] { return now; };
    rt.Launch();
    engine::LocalHttpClient& http = rt.GetService<engine::PlatformServices>().Http();
    http.clock = [&] { return now; };

    ASSERT_TRUE(RunUntil(rt, [] { return Active() == "Level1"; }, 20 * 60)) << "a fresh install plays arena 1 first";
    rt.RunFrames(60);
    DailyRewarder* rewarder = DailyRewarder::Instance.Get();
    ASSERT_NE(rewarder, nullptr);
    EXPECT_FALSE(rewarder->IsVisible()) << "never on the first level of a fresh install";
    // Reading with a default of 1 shows that the 0 was really stored: a missing key would give 1.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("DRew_FirstRun", 1), 0);

    NorvoKit::ProgressManager::GoToHome();
    ASSERT_TRUE(RunUntil(rt, [] { return Active() == "Home"; }, 20 * 60));
    ASSERT_TRUE(RunUntil(rt, [&] { return rewarder->IsVisible(); }, 120)) << "the world clock answers, day 1 opens";
    rt.RunFrames(30);
    // The count is zero-based: 0 while day 1 is shown, 1 for day 2 below.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("DRew_LoginCount"), 0);
    auto* button = rt.GetWorld().Find("HomeCanvas/Main/DailyButton/Text")->GetComponent<engine::Text>();
    EXPECT_EQ(button->text, "Claim!");
    shot("daily_screen.png");

    auto* coins = engine::Resources::Load<Currency>("Currencies/Coins");
    const float before = coins->GetValue();
    rt.GetWorld().Find("GlobalManagers/DailyRewarder/Canvas/Window/Claim")->GetComponent<NorvoKit::UI::QButton>()->Press();
    // The coins are paid at the press itself, before a frame runs; the closing of the screen comes
    // after.
    EXPECT_FLOAT_EQ(coins->GetValue(), before + 200);
    ASSERT_TRUE(RunUntil(rt, [&] { return !rewarder->IsVisible() && !rewarder->IsClaiming(); }, 600));
    rt.RunFrames(120);
    // Only the first six characters are compared, because the seconds have been running for a
    // number of frames that depends on when the screen closed.
    EXPECT_EQ(button->text.substr(0, 6), "23:59:") << "the countdown to the next day";
    EXPECT_FLOAT_EQ(engine::Resources::Load<NorvoKit::ScriptableFloat>("Live/DailyRewardsCollected")->GetValue(), 1);
    shot("daily_button.png");

    now += std::chrono::hours(25);
    NorvoKit::ProgressManager::GoToHome();
    // Home is already the active scene when GoToHome is called, so the wait really hangs on the
    // screen being visible again.
    ASSERT_TRUE(RunUntil(rt, [&] { return Active() == "Home" && rewarder->IsVisible(); }, 20 * 60)) << "a new day";
    EXPECT_EQ(engine::PlayerPrefs::GetInt("DRew_LoginCount"), 1);
    // The clock is static and holds a reference to this test's local variable, so it must be
    // cleared before the function returns.
    DailyRewarder::clock = nullptr;
}
