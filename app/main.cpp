// Arena Heroes: the executable. Parses the command line, sets up the save folder and the data
// folder, runs the launch stages and the frame loop in a window (or headless), and prints a
// summary line when headless.

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/CommandLine.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/platform/PlatformSettings.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/present/FramePacer.h"
#include "engine/render/Presenter.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"

namespace fs = std::filesystem;

namespace {

// Writes the screenshot of the frame just drawn; false (with the reason printed) on failure.
bool Capture(engine::Presenter& presenter, const engine::World& world, const std::string& path) {
    presenter.Draw(world);
    std::string error;
    if (!presenter.SaveScreenshot(path, error)) {
        std::fprintf(stderr, "arena-heroes: the screenshot %s could not be written: %s\n", path.c_str(), error.c_str());
        return false;
    }
    std::fprintf(stderr, "arena-heroes: screenshot written to %s\n", path.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    app::CommandLine cl;
    std::string error;
    if (!app::ParseCommandLine(argc, argv, cl, error)) {
        std::fprintf(stderr, "arena-heroes: %s\n%s", error.c_str(), app::Usage().c_str());
        return 2;
    }
    if (cl.help) {
        std::printf("%s", app::Usage().c_str());
        return 0;
    }
    // Every registered type is checked before anything loads; a fault stops the game here.
    if (!engine::Registry::Validate()) {
        std::fprintf(stderr, "arena-heroes: the type registry failed its start-up check:\n");
        for (auto& f : engine::Registry::Faults()) std::fprintf(stderr, "  %s\n", f.c_str());
        return 1;
    }
    if (!engine::ApplyPlatformSwitches({cl.consent, cl.adFill, cl.remoteConfig, cl.analytics}, error)) {
        std::fprintf(stderr, "arena-heroes: %s\n%s", error.c_str(), app::Usage().c_str());
        return 2;
    }
    std::error_code ec;
    fs::create_directories(cl.saveDir, ec);
    if (ec) {
        std::fprintf(stderr, "arena-heroes: cannot create the save folder %s: %s\n", cl.saveDir.c_str(), ec.message().c_str());
        return 1;
    }
    engine::Log::SetFile((fs::path(cl.saveDir) / "arena-heroes.log").string());

    std::unique_ptr<engine::Presenter> presenter;
    if (!cl.headless) {
        std::string reason;
        presenter = engine::Presenter::CreateWindowed(reason);
        if (!presenter) {
            std::fprintf(stderr, "arena-heroes: no window (%s); running headless.\n", reason.c_str());
            cl.headless = true;
        }
    }
    if (!presenter && !cl.screenshot.empty()) {
        std::string reason;
        presenter = engine::Presenter::CreateOffscreen(540, 960, reason);
        if (!presenter) {
            std::fprintf(stderr, "arena-heroes: no offscreen target for the screenshot: %s\n", reason.c_str());
            return 1;
        }
    }

    if (!engine::PlayerPrefs::Open(cl.saveDir))
        std::fprintf(stderr, "arena-heroes: the preferences store could not be opened; progress will not be kept.\n");

    engine::RuntimeOptions options;
    options.headless = cl.headless;
    options.dataDir = cl.dataDir;
    options.saveDir = cl.saveDir;
    options.seed = cl.seed;
    engine::Runtime runtime(options);
    engine::SceneManager::LoadBuildList(cl.dataDir);
    runtime.Launch(cl.scene.empty() ? std::string() : "scenes/" + cl.scene + ".scene.json");

    int status = 0;
    if (cl.headless) {
        int frames = cl.frames < 0 ? 600 : cl.frames;  // without --frames: ten seconds of game
        runtime.RunFrames(frames);
        if (!cl.screenshot.empty() && !Capture(*presenter, runtime.GetWorld(), cl.screenshot)) status = 1;
    } else {
        engine::FramePacer pacer(engine::Time::TargetFrameRate() > 0 ? engine::Time::TargetFrameRate() : 60);
        runtime.AddFrameHook(engine::FramePhase::Input, [&] { presenter->PumpEvents(runtime.GetInput()); });
        pacer.WaitForNextFrame();
        while (!engine::Application::QuitRequested() && (cl.frames < 0 || runtime.FramesRun() < cl.frames)) {
            if (engine::Time::TargetFrameRate() > 0) pacer.SetTargetFrameRate(engine::Time::TargetFrameRate());
            double real = pacer.WaitForNextFrame();
            runtime.Frame(real);
            bool last = cl.frames >= 0 && runtime.FramesRun() >= cl.frames;
            if (last && !cl.screenshot.empty()) {
                if (!Capture(*presenter, runtime.GetWorld(), cl.screenshot)) status = 1;
            } else {
                presenter->Draw(runtime.GetWorld());
            }
        }
    }

    engine::Application::NotifyQuitting();
    engine::PlayerPrefs::Close();
    if (cl.headless)
        std::printf("arena-heroes: frames %lld, game time %.2f s, scenes loaded %d, scene %s, seed %llu\n",
                    static_cast<long long>(runtime.FramesRun()), engine::Time::TimeAsDouble(),
                    engine::SceneManager::ScenesLoaded(), engine::SceneManager::GetActiveScene().name.c_str(),
                    static_cast<unsigned long long>(cl.seed));
    return status;
}
