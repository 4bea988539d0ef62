// The shipped home headless: the arena selector on an unlocked, the next and a locked arena, the
// next arena unlocked with keys, and arena 1 played from the home through the end screen and back.
// Set ARENA_SCREENSHOT_DIR to keep the pictures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/render/Presenter.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiResources.h"
#include "kit/progression/ProgressManager.h"
#include "kit/ui/widgets/game/HighlighterCellChain.h"
#include "level/run/LevelManager.h"
#include "meta/home/HomeScreen.h"
#include "meta/items/Currency.h"
#include "support/ShippedGame.h"

namespace {

bool RunUntil(engine::Runtime& rt, const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) rt.RunFrames(1);
    return done();
}
std::string Active() { return engine::SceneManager::GetActiveScene().name; }

class ShippedHomeScreens : public ::testing::Test {
protected:
    void SetUp() override {
        rt().Launch();
        RunUntil(rt(), [] { return Active() == "Level1" || Active() == "Home"; }, 20 * 60);
        if (Active() != "Home") NorvoKit::ProgressManager::GoToHome();
        ASSERT_TRUE(RunUntil(rt(), [] { return Active() == "Home"; }, 20 * 60));
        rt().RunFrames(5);
        home = rt().GetWorld().FindObjectOfType<HomeScreen>();
        chain = rt().GetWorld().FindObjectOfType<NorvoKit::HighlighterCellChain>();
        ASSERT_NE(home, nullptr);
        ASSERT_NE(chain, nullptr);
    }
    engine::Runtime& rt() { return game.Rt(); }
    engine::GameObject* Find(const std::string& path) { return rt().GetWorld().Find(path); }
    template <class T>
    T* At(const std::string& path) {
        engine::GameObject* o = Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->GetComponent<T>() : nullptr;
    }
    bool Shown(const std::string& path) {
        auto* e = At<engine::UIElement>(path);
        return e && e->IsVisible();
    }
    static Currency* C(const std::string& name) { return engine::Resources::Load<Currency>("Currencies/" + name); }
    // Draws the screen as the window would; ARENA_SCREENSHOT_DIR keeps the picture.
    void Shot(const std::string& name) {
        if (!presenter) {
            std::string reason;
            presenter = engine::Presenter::CreateOffscreen(540, 960, reason);
            ASSERT_NE(presenter, nullptr) << reason;
            engine::UiResources::Sprites().LoadFolder(std::string(ARENA_SOURCE_DATA_DIR) + "/sprites");
        }
        presenter->Draw(rt().GetWorld());
        const char* env = std::getenv("ARENA_SCREENSHOT_DIR");
        const std::string dir = env ? env : shots.Path().string();
        std::string error;
        EXPECT_TRUE(presenter->SaveScreenshot(dir + "/" + name + ".png", error)) << error;
    }
    // Re-opens the home with the latest unlocked level at `latest`.
    void ReopenHome(int latest) {
        NorvoKit::ProgressManager::LatestLevelNumber(latest);
        NorvoKit::ProgressManager::GoToHome();
        // The home loads again through the transition: wait for the new selector.
        engine::Handle<HomeScreen> old(home);
        ASSERT_TRUE(RunUntil(rt(), [&] {
            HomeScreen* h = rt().GetWorld().FindObjectOfType<HomeScreen>();
            return !old.Get() && h && Active() == "Home";
        }, 20 * 60));
        rt().RunFrames(5);
        home = rt().GetWorld().FindObjectOfType<HomeScreen>();
        chain = rt().GetWorld().FindObjectOfType<NorvoKit::HighlighterCellChain>();
        ASSERT_NE(home, nullptr);
    }

    test::ShippedGame game;
    test::TempDir shots;
    std::unique_ptr<engine::Presenter> presenter;
    HomeScreen* home = nullptr;
    NorvoKit::HighlighterCellChain* chain = nullptr;
};

// Every arena has its entry, its diorama and its Play button; the keys rise arena by arena.
TEST_F(ShippedHomeScreens, EveryArenaIsListedWithItsDioramaAndRisingKeys) {
    ASSERT_EQ(home->levelsData.size(), 6u);
    EXPECT_EQ(home->levelsCount, 6);
    EXPECT_EQ(home->degreeBetweenLevels, -60);
    float keys = -1;
    for (const LevelsData& arena : home->levelsData) {
        EXPECT_NE(arena.environmentHolder.Get(), nullptr);
        EXPECT_NE(arena.playBTNUIE.Get(), nullptr);
        EXPECT_NE(arena.particles.Get(), nullptr);
        EXPECT_EQ(arena.requirement.GetFloat(), C("ArenaKeys"));
        EXPECT_GT(arena.requirement.amount, keys);
        keys = arena.requirement.amount;
        EXPECT_NE(arena.name(), arena.Name.key) << "named in the tables";
    }
}

TEST_F(ShippedHomeScreens, UnlockedNextAndLockedArenasShowTheirControlsAndKeysUnlockTheNext) {
    engine::LogCapture log;
    ReopenHome(1);
    C("ArenaKeys")->Set(1);
    home->SelectLevel(0, true);
    rt().RunFrames(40);
    EXPECT_TRUE(Shown("HomeCanvas/Main/PlayButtons/Arena1/Play"));
    EXPECT_FALSE(Shown("HomeCanvas/Main/Unlock"));
    Shot("arena_unlocked");

    home->SelectNextLevel();
    rt().RunFrames(80);
    EXPECT_TRUE(Shown("HomeCanvas/Main/Unlock"));
    EXPECT_TRUE(Shown("HomeCanvas/Main/LockBadge"));
    EXPECT_FALSE(Shown("HomeCanvas/Main/PlayButtons/Arena2/Play"));
    EXPECT_TRUE(Shown("CurrencyBars/ArenaKeysBar/Panel")) << "the key bar is up for the next arena";
    Shot("arena_next");

    home->SelectNextLevel();
    rt().RunFrames(80);
    EXPECT_TRUE(Shown("HomeCanvas/Main/ArenaLocked"));
    EXPECT_FALSE(Shown("HomeCanvas/Main/Unlock"));
    Shot("arena_locked");

    // The next arena, paid with keys from the Unlock button.
    home->SelectPreviousLevel();
    rt().RunFrames(80);
    At<engine::Button>("HomeCanvas/Main/Unlock")->Press();
    EXPECT_EQ(NorvoKit::ProgressManager::LatestLevelNumber(), 1) << "two keys needed, one held";
    C("ArenaKeys")->Set(5);
    At<engine::Button>("HomeCanvas/Main/Unlock")->Press();
    EXPECT_EQ(NorvoKit::ProgressManager::LatestLevelNumber(), 2);
    EXPECT_EQ(C("ArenaKeys")->GetValue(), 3);
    rt().RunFrames(30);
    EXPECT_TRUE(Shown("HomeCanvas/Main/PlayButtons/Arena2/Play"));
    Shot("arena_unlocked_celebration");
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
