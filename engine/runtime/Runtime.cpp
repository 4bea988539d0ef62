#include "engine/runtime/Runtime.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/core/Launch.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/data/Registry.h"
#include "engine/data/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/present/SpriteLibrary.h"
#include "engine/ui/UiResources.h"

namespace engine {
namespace {
Runtime* g_runtime = nullptr;
}

Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)) {
    // A registry that fails its check would load data against a wrong schema: refuse to run.
    if (!Registry::Validate()) {
        std::string message = "The type registry failed its start-up check:";
        for (auto& f : Registry::Faults()) message += "\n  " + f;
        throw std::runtime_error(message);
    }
    Time::Install(&clock_);
    world_ = std::make_unique<World>();
    routines_ = std::make_unique<RoutineScheduler>();
    g_runtime = this;
    Random::InitState(options_.seed);
    if (!options_.dataDir.empty()) {
        Resources::SetRoot((std::filesystem::path(options_.dataDir) / "resources").string());
        // The icons and other drawn images, by file name (data/sprites/Coin.bmp is "Coin").
        UiResources::Sprites().LoadFolder((std::filesystem::path(options_.dataDir) / "sprites").string());
    }
    if (!options_.saveDir.empty()) Application::SetPersistentDataPath(options_.saveDir);
    Application::SetPlaying(true);
}

Runtime::~Runtime() {
    Application::SetPlaying(false);
    routines_.reset();
    world_.reset();
    services_.clear();
    SceneManager::Reset();
    Resources::UnloadAll();
    // Tests, benchmarks and the bot's crash checks start several runtimes in one process: what a
    // launch set up in process-wide state must not outlive the assets it points at.
    LaunchHooks::Run(LaunchStage::RuntimeEnded);
    if (g_runtime == this) g_runtime = nullptr;
    Time::Install(nullptr);
}

Runtime* Runtime::Current() { return g_runtime; }

void Runtime::AddFrameHook(FramePhase phase, std::function<void()> hook) {
    hooks_[static_cast<int>(phase)].push_back(std::move(hook));
}

void Runtime::RunHooks(FramePhase phase) {
    // By index over the hooks present at the start: a hook may add hooks (a service made on first
    // use), which a range loop would not survive; the deque leaves the running hook in place.
    auto& hooks = hooks_[static_cast<int>(phase)];
    const size_t count = hooks.size();
    for (size_t i = 0; i < count; ++i) hooks[i]();
}

bool Runtime::Launch(const std::string& firstSceneFile) {
    // The hooks before the first load see which scene opens (level progression takes a level
    // scene opened directly as the opened level).
    SceneManager::AnnounceFirstScene(firstSceneFile);
    LaunchHooks::Run(LaunchStage::SubsystemRegistration);
    LaunchHooks::Run(LaunchStage::AfterCodeLoaded);
    LaunchHooks::Run(LaunchStage::BeforeSplashScreen);
    LaunchHooks::Run(LaunchStage::BeforeSceneLoad);
    bool loaded = false;
    if (!firstSceneFile.empty()) loaded = SceneManager::LoadSceneFileNow(firstSceneFile);
    else if (SceneManager::SceneCountInBuildSettings() > 0) loaded = SceneManager::LoadSceneNow(0);
    LaunchHooks::Run(LaunchStage::AfterSceneLoad);
    return loaded;
}

void Runtime::Frame(double realDelta) {
    realDelta = std::max(0.0, realDelta);
    Clock& c = clock_;
    ++c.frameCount;
    input_.BeginFrame();
    RunHooks(FramePhase::Input);

    c.unscaledDeltaTime = realDelta;
    c.unscaledTime += realDelta;
    c.realtimeSinceStartup += realDelta;
    double scaled = std::min(realDelta, c.maximumDeltaTime) * c.timeScale;
    c.frameDeltaTime = scaled;

    Resources::CompletePendingRequests();

    // Physics steps for the elapsed scaled time.
    fixedAccumulator_ += scaled;
    c.inFixedStep = true;
    c.deltaTime = c.fixedDeltaTime;
    while (fixedAccumulator_ + 1e-9 >= c.fixedDeltaTime && c.fixedDeltaTime > 0) {
        fixedAccumulator_ -= c.fixedDeltaTime;
        c.fixedTime += c.fixedDeltaTime;
        world_->FixedUpdate();
        RunHooks(FramePhase::PhysicsStep);
        routines_->ResumePhysicsStep();
    }
    c.inFixedStep = false;

    c.deltaTime = scaled;
    c.time += scaled;
    world_->Update();
    routines_->ResumeFrame(static_cast<int>(c.frameCount));
    world_->RunDueCalls();
    RunHooks(FramePhase::AfterUpdate);
    world_->LateUpdate();
    routines_->ResumeEndOfFrame();
    world_->FlushDestroyed();
    SceneManager::ProcessPending();
    RunHooks(FramePhase::BeforeCommit);
    PlayerPrefs::CommitFrame();
    RunHooks(FramePhase::EndOfFrame);
    ++framesRun_;
}

void Runtime::RunFrames(int count) {
    for (int i = 0; i < count && !Application::QuitRequested(); ++i) Frame(options_.headlessFrameDelta);
}

}  // namespace engine
