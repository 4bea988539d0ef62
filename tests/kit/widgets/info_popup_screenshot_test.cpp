#include <gtest/gtest.h>

#include <set>

#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/present/Image.h"
#include "engine/render/Presenter.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"
#include "kit/ui/widgets/InfoPopup.h"
#include "support/ShippedGame.h"
#include "support/TestRuntime.h"

using namespace engine;

// The info popup over the demo world, drawn as the window draws it: its window stands in the
// middle of the screen with the dimmed world behind it. Set ARENA_SCREENSHOT_DIR to keep the PNG.
TEST(InfoPopupPicture, TheDialogShowsOverTheWorld) {
    test::ShippedGame game;
    engine::LogCapture log;
    engine::Runtime& rt = game.Rt();
    std::string reason;
    auto presenter = Presenter::CreateOffscreen(540, 960, reason);
    ASSERT_NE(presenter, nullptr) << reason;
    rt.Launch("scenes/Demo.scene.json");
    ASSERT_NE(Instantiate(Resources::LoadTemplate("Widgets/InfoPopup")), nullptr);
    rt.RunFrames(2);
    InfoPopup* popup = InfoPopup::Instance();
    ASSERT_NE(popup, nullptr);
    popup->Display("Leave the arena?", "The gems of this run will be lost.", "Ok", [] {}, "Cancel", [] {});
    rt.RunFrames(40);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    presenter->Draw(rt.GetWorld());
    test::TempDir shots;
    std::string dir = std::getenv("ARENA_SCREENSHOT_DIR") ? std::getenv("ARENA_SCREENSHOT_DIR") : shots.Path().string();
    std::string error;
    ASSERT_TRUE(presenter->SaveScreenshot(dir + "/info_popup.png", error)) << error;
    // The dialog's window covers the middle of the screen: many colours there (texts, buttons),
    // and it differs from the world drawn without it.
    Image withPopup;
    ASSERT_TRUE(presenter->ReadPixels(withPopup));
    popup->GetGameObject()->SetActive(false);
    presenter->Draw(rt.GetWorld());
    Image without;
    ASSERT_TRUE(presenter->ReadPixels(without));
    int changed = 0;
    for (int y = 380; y < 580; y += 4)
        for (int x = 120; x < 420; x += 4) {
            Rgba8 a = withPopup.At(x, y), b = without.At(x, y);
            changed += (a.r != b.r || a.g != b.g || a.b != b.b) ? 1 : 0;
        }
    EXPECT_GT(changed, 1000) << "the dialog is drawn over the middle of the screen";
}
