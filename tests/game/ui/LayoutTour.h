#pragma once
// A tour of the shipped game's screens as a player sees them, in one language per run: the game
// launched with the saved "langSetting" of the test's parameter, taps on the centres of what a
// player sees, each screen drawn at 540x960 and audited (test::AuditLayout), and every popup left
// through a control a player can see. ARENA_SCREENSHOT_DIR keeps every picture (name_En.png,
// name_Fr.png).

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/InputEvent.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Presenter.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiResources.h"
#include "kit/progression/ProgressManager.h"
#include "support/LayoutAudit.h"
#include "support/ShippedGame.h"

namespace test {

class LayoutTour : public ::testing::TestWithParam<const char*> {
protected:
    static std::string Active() { return engine::SceneManager::GetActiveScene().name; }
    engine::Runtime& rt() { return game.Rt(); }
    bool RunUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) rt().RunFrames(1);
        return done();
    }
    // The game in the test's language, with the home's tutorials done so every screen takes taps
    // (the tutorials have their own tour), up to its first scene after the splash.
    void Launch(bool tutorialsDone = true) {
        engine::PlayerPrefs::SetString("langSetting", GetParam());
        if (tutorialsDone)
            for (const char* id : {"homeHeroesTutorial", "homeWeaponsTutorial", "homePetsTutorial", "homeArenasTutorial"})
                engine::PlayerPrefs::SetInt(std::string(id) + "_completed", 1);
        rt().Launch();
        RunUntil([] { return Active() == "Level1" || Active() == "Home"; }, 20 * 60);
    }
    void GoHome() {
        if (Active() != "Home") NorvoKit::ProgressManager::GoToHome();
        ASSERT_TRUE(RunUntil([] { return Active() == "Home"; }, 20 * 60));
        rt().RunFrames(60);
    }
    // A finger's tap on the centre of the element at `path`, as a player presses it.
    void Tap(const std::string& path, int settle = 45) {
        engine::GameObject* o = rt().GetWorld().Find(path);
        ASSERT_NE(o, nullptr) << path;
        engine::Canvas::UpdateAll();
        auto* rect = dynamic_cast<engine::RectTransform*>(o->GetTransform());
        ASSERT_NE(rect, nullptr) << path;
        TapAt(rect->ScreenCenter(), settle);
    }
    void TapAt(engine::Vector2 at, int settle = 45) {
        int64_t f = rt().FramesRun();
        game.script.Schedule(f, engine::InputEvent::PointerDown(at));
        game.script.Schedule(f + 1, engine::InputEvent::PointerUp(at));
        rt().RunFrames(settle);
    }
    // The top-most control a player sees by one of those names, or null.
    engine::GameObject* VisibleControl(std::initializer_list<const char*> names) {
        engine::Canvas::UpdateAll();
        std::vector<engine::Graphic*> drawn = engine::Canvas::GraphicsInDrawOrder();
        for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
            engine::GameObject* o = (*it)->GetGameObject();
            auto* control = o->GetComponent<engine::Selectable>();
            if (!control || !control->IsInteractable()) continue;
            if ((*it)->DrawColor(engine::CanvasGroup::Effective(o->GetTransform()).alpha).a <= 0.01f) continue;
            for (const char* name : names)
                if (o->Name() == name) return o;
        }
        return nullptr;
    }
    void TapVisible(const char* name, int settle = 60) {
        engine::GameObject* o = VisibleControl({name});
        ASSERT_NE(o, nullptr) << "no " << name << " a player can see";
        Tap(UiPath(o->GetTransform()), settle);
    }
    // Taps the top-most visible "Close", "Back" or "Cancel" control: every popup has a way back a
    // player can see.
    void CloseTopmost(const std::string& screen) {
        engine::GameObject* o = VisibleControl({"Close", "Back", "Cancel"});
        if (!o) {
            ADD_FAILURE() << screen << ": no Close, Back or Cancel control a player can see";
            return;
        }
        Tap(UiPath(o->GetTransform()), 60);
    }
    // Draws the screen and audits it; with ARENA_SCREENSHOT_DIR set the picture is kept there
    // (otherwise it is not written at all: encoding it took a third of a tour's time, and the
    // screenshot path has its own tests).
    std::vector<std::string> Look(const std::string& name, const LayoutAuditOptions& options = {}) {
        if (!presenter) {
            std::string reason;
            presenter = engine::Presenter::CreateOffscreen(540, 960, reason);
            EXPECT_NE(presenter, nullptr) << reason;
            engine::UiResources::Sprites().LoadFolder(std::string(ARENA_SOURCE_DATA_DIR) + "/sprites");
        }
        presenter->Draw(rt().GetWorld());
        if (const char* env = std::getenv("ARENA_SCREENSHOT_DIR")) {
            std::string error;
            EXPECT_TRUE(presenter->SaveScreenshot(std::string(env) + "/" + name + "_" + std::string(GetParam()).substr(0, 2) + ".png", error))
                << error;
        }
        return AuditLayout(options);
    }
    void ExpectClean(const std::string& name, const LayoutAuditOptions& options = {}) {
        std::vector<std::string> faults = Look(name, options);
        std::string all;
        for (const std::string& f : faults) all += "\n  " + f;
        EXPECT_TRUE(faults.empty()) << name << ":" << all;
    }

    // The parts of the game's interface under `under` (a path prefix) that the outside view drawn at
    // `cover` (the cross-promotion box, the banner) lies over, one path each; none while it is hidden.
    std::vector<std::string> UnderOutsideView(const std::string& cover, const std::string& under) {
        std::vector<std::string> out;
        engine::GameObject* view = rt().GetWorld().Find(cover);
        if (!view || !view->ActiveInHierarchy()) return out;
        engine::Canvas::UpdateAll();
        const engine::Rect box = static_cast<engine::RectTransform*>(view->GetTransform())->ScreenRect();
        const engine::Rect screen{0, 0, static_cast<float>(engine::Screen::Width()), static_cast<float>(engine::Screen::Height())};
        for (engine::Graphic* g : engine::Canvas::GraphicsInDrawOrder()) {
            engine::RectTransform* rect = g->GetRectTransform();
            const std::string path = rect ? UiPath(rect) : std::string();
            if (path.compare(0, under.size(), under) != 0) continue;
            if (g->DrawColor(engine::CanvasGroup::Effective(rect).alpha).a <= 0.01f) continue;
            engine::Rect shape = rect->ScreenRect();
            if (auto* text = dynamic_cast<engine::Text*>(g)) {
                std::optional<engine::Rect> ink = TextInk(*text);
                if (!ink) continue;
                shape = *ink;
            }
            const bool backdrop = shape.width >= screen.width - 2 && shape.height >= screen.height - 2;
            const engine::Rect over = engine::Rect::Intersect(shape, box);
            if (!backdrop && over.width > 2 && over.height > 2) out.push_back(path);
        }
        return out;
    }

    ShippedGame game;
    std::unique_ptr<engine::Presenter> presenter;
};

// The tour's two languages, as the saved "langSetting" names them.
inline auto TourLanguages() { return ::testing::Values("English(en)", "French(fr)"); }
inline std::string TourLanguageName(const ::testing::TestParamInfo<const char*>& info) {
    return std::string(info.param).substr(0, 6) == "French" ? "French" : "English";
}

}  // namespace test
