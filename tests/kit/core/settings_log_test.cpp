/*
 * Checks the settings registry and the parts of the kit that read from it: the log, the frame
 * rate, the global managers group and the launch stages. NorvoSettings::Initialize collects the
 * module assets under "Norvo Settings", and the debugger, performance and manager code then look
 * up their own module there. A test therefore writes its assets first, initializes the registry
 * next and calls the code under test last. The settings and the manager instance are static, so
 * tests can change them in place and must not rely on what an earlier test left.
 */
#include <filesystem>

#include "engine/core/Launch.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/loc/GameLocalization.h"
#include "engine/time/Time.h"
#include "kit/core/GlobalManagers.h"
#include "kit/core/PerformanceManager.h"
#include "kit/core/ProjectSetupSettings.h"
#include "kit/core/UtilitiesSettings.h"
#include "tests/kit/core/KitFixture.h"

using namespace NorvoKit;
using engine::LogLevel;
using Type = NorvoDebugger::LogType;

namespace {

class KitLog : public kittest::KitTest {
protected:
    // Writes a debugger module, loads it and returns the live object. The level goes into the JSON
    // as its enum number, and the doubled braces are how Format writes a single brace.
    NorvoDebuggerSettings* UseDebugger(NorvoDebugger::LogLevel level, bool noColour) {
        rt.WriteResource("Norvo Settings/Debugger.asset.json",
                         engine::Format(R"({{"type": "NorvoKit.NorvoDebuggerSettings", "LogLevel": {0}, "DisableColorCoding": {1}}})",
                                        static_cast<int>(level), noColour ? "true" : "false"));
        // The registry has to be filled first, because NorvoDebugger::Initialize looks for its
        // module there and logs an error when it finds none.
        NorvoSettings::Initialize();
        NorvoDebugger::Initialize();
        return NorvoDebugger::settings.Get();
    }
};

}  // namespace

TEST_F(KitLog, LineLayoutsWithAndWithoutColourCoding) {
    // Expected text for each type and colour setting. Info and Verbose look the same, while
    // Warning and Error colour the message itself. DisableColorCoding removes the colour tags but
    // keeps the bold ones, so an error then reads like an information line.
    struct Case {
        Type type;
        bool noColour;
        const char* line;
    } cases[] = {
        {Type::Info, false, "<color=#ff313f><b>Norvo Kit</b></color> - <color=white><b>Progress Manager</b></color> - Loaded"},
        {Type::Verbose, false, "<color=#ff313f><b>Norvo Kit</b></color> - <color=white><b>Progress Manager</b></color> - Loaded"},
        {Type::Warning, false,
         "<color=#ff313f><b>Norvo Kit</b></color> - <color=white><b>Progress Manager</b></color> - <color=yellow>Loaded</color>"},
        {Type::Error, false,
         "<color=#ff313f><b>Norvo Kit</b></color> - <color=white><b>Progress Manager</b></color> - <color=red>Loaded</color>"},
        {Type::Error, true, "<b>Norvo Kit</b> - <b>Progress Manager</b> - Loaded"},
        {Type::Info, true, "<b>Norvo Kit</b> - <b>Progress Manager</b> - Loaded"},
    };
    // The lowest level, so that the filter does not drop the Verbose row.
    UseDebugger(NorvoDebugger::LogLevel::Verbose, false);
    for (const Case& c : cases) {
        // Changes the live settings object, which Log consults on each call; no new Initialize is
        // needed.
        NorvoDebugger::settings->DisableColorCoding = c.noColour;
        log.Clear();
        NorvoDebugger::Log("Progress Manager", "Loaded", c.type);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].message, c.line);
        EXPECT_EQ(log.Entries()[0].level, LogLevel::Info) << "every kit line is an information entry";
    }
}

TEST_F(KitLog, LevelFilterDropsMessagesBelowTheSetting) {
    struct Case {
        NorvoDebugger::LogLevel level;
        // The number of the four messages that pass. At Warning, for example, Verbose and Info are
        // dropped and 2 remain.
        int written;  // of Verbose, Info, Warning, Error
    } cases[] = {{NorvoDebugger::LogLevel::Verbose, 4},
                 {NorvoDebugger::LogLevel::Info, 3},
                 {NorvoDebugger::LogLevel::Warning, 2},
                 {NorvoDebugger::LogLevel::Error, 1},
                 {NorvoDebugger::LogLevel::None, 0}};
    UseDebugger(NorvoDebugger::LogLevel::Verbose, false);
    for (const Case& c : cases) {
        NorvoDebugger::settings->LogLevel = c.level;
        log.Clear();
        for (Type t : {Type::Verbose, Type::Info, Type::Warning, Type::Error}) NorvoDebugger::Log("L", "m", t);
        EXPECT_EQ(log.Entries().size(), static_cast<size_t>(c.written)) << static_cast<int>(c.level);
        // Only the Warning row expects two. Its first entry must be the yellow one, which shows
        // that the filter dropped the lower types and not just any two.
        if (c.written == 2) {
            EXPECT_NE(log.Entries()[0].message.find("<color=yellow>"), std::string::npos);
        }
    }
}

TEST_F(KitLog, WithoutADebuggerModuleTheRegistryErrorAndEveryLineAreWrittenInColour) {
    NorvoSettings::Initialize();
    // With no module asset written, the failed lookup reports itself through the debugger's own
    // log, so Log has to work while settings is still empty.
    NorvoDebugger::Initialize();
    EXPECT_FALSE(NorvoDebugger::settings);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message,
              "<color=#ff313f><b>Norvo Kit</b></color> - <color=white><b>Settings</b></color> - <color=red>Couldn't find the "
              "settings object you're looking for (NorvoKit.NorvoDebuggerSettings)</color>");
    // Verbose is the first type a filter would drop, so its arrival shows that no level applies
    // without settings.
    NorvoDebugger::Log("X", "still here", Type::Verbose);
    EXPECT_EQ(log.Entries().size(), 2u);
}

TEST_F(KitLog, GetSettingsReturnsTheFirstModuleOfTheTypeAndNamesAMissingOne) {
    // Only this asset sets ClearPrefsOnPlay, so the flag tells which of the two modules was
    // returned.
    rt.WriteResource("Norvo Settings/A Utilities.asset.json", R"({"type": "NorvoKit.UtilitiesSettings", "ClearPrefsOnPlay": true})");
    rt.WriteResource("Norvo Settings/B Utilities.asset.json", R"({"type": "NorvoKit.UtilitiesSettings"})");
    rt.WriteResource("Norvo Settings/Setup.asset.json", R"({"type": "NorvoKit.ProjectSetupSettings"})");
    NorvoSettings::Initialize();
    ASSERT_EQ(NorvoSettings::settings.size(), 3u);
    auto* u = NorvoSettings::GetSettings<UtilitiesSettings>();
    ASSERT_NE(u, nullptr);
    EXPECT_TRUE(u->ClearPrefsOnPlay) << "the one loaded first wins";
    EXPECT_EQ(NorvoSettings::GetSettings<SettingsModule>(), u) << "a base type matches any module";
    // Successful lookups write nothing; the count is taken here because the failing lookup below
    // adds a line.
    EXPECT_EQ(log.Count(LogLevel::Info), 0);

    // A missing module gives null as well as a log line with its registered type name, so callers
    // have to check the pointer.
    EXPECT_EQ(NorvoSettings::GetSettings<Performance::PerformanceSettings>(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Info,
                             "Couldn't find the settings object you're looking for (NorvoKit.Performance.PerformanceSettings)"));
}

TEST_F(KitLog, TheAuthoredSettingsRunEveryLaunchStageWithoutAnError) {
    // From here on resources come from the project's own data instead of files written by the
    // test, so changing an authored asset can change the result.
    engine::Resources::SetRoot(std::string(ARENA_SOURCE_DATA_DIR) + "/resources");
    // The game launches with its text tables: screens made at launch show localized labels.
    engine::GameLocalization::Current()->LoadFolder(std::string(ARENA_SOURCE_DATA_DIR) + "/loc");
    // Clears the frame rate, so the 60 checked further down must have been set by one of the
    // launch stages.
    engine::Time::SetTargetFrameRate(-1);
    // The stages run in the order of their enum numbers, since later hooks use what earlier ones
    // have set up.
    for (int stage = 1; stage <= 5; ++stage) engine::LaunchHooks::Run(static_cast<engine::LaunchStage>(stage));
    // Services that reach the platform log what they set up there (a notification channel...):
    // the launch is clean when nothing is a warning or an error.
    for (const auto& entry : log.Entries())
        EXPECT_LT(entry.level, engine::LogLevel::Warning) << entry.message;
    auto names = [](engine::LaunchStage s) { return engine::LaunchHooks::Names(s); };
    // The registry is filled in a different stage from the hooks that read it; moving it to a
    // later one would leave them without their modules.
    EXPECT_THAT(names(engine::LaunchStage::SubsystemRegistration), ::testing::Contains("NorvoSettings.Initialize"));
    EXPECT_THAT(names(engine::LaunchStage::AfterCodeLoaded), ::testing::Contains("NorvoDebugger.Initialize"));
    EXPECT_THAT(names(engine::LaunchStage::BeforeSplashScreen), ::testing::Contains("UtilitiesSettings.Initialize"));
    EXPECT_THAT(names(engine::LaunchStage::BeforeSceneLoad),
                ::testing::IsSupersetOf({"GlobalManagers.SpawnManagers", "PerformanceManager.Initialize"}));

    // The authored modules: the global managers group is on (it holds the shared pools); the
    // others stand at their defaults.
    ASSERT_NE(NorvoDebugger::settings.Get(), nullptr);
    EXPECT_EQ(NorvoDebugger::settings->LogLevel, NorvoDebugger::LogLevel::Verbose);
    EXPECT_EQ(engine::Time::TargetFrameRate(), 60);
    ASSERT_NE(GlobalManagers::settings.Get(), nullptr);
    EXPECT_TRUE(GlobalManagers::settings->Enabled);
    ASSERT_TRUE(GlobalManagers::Instance) << "the game's group is spawned and survives scene loads";
    EXPECT_EQ(GlobalManagers::Instance->GetGameObject()->SceneId(), engine::GameObject::kSurvivesLoads);
    auto* setup = NorvoSettings::GetSettings<ProjectSetupSettings>();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->GetName(), "Project Seup");
    EXPECT_EQ(setup->Order(), 0);
}

TEST_F(KitLog, PerformanceModuleSwitchedOffLeavesTheFrameRate) {
    rt.WriteResource("Norvo Settings/Performance.asset.json",
                     R"({"type": "NorvoKit.Performance.PerformanceSettings", "Enabled": false, "TargetFrameRate": 30})");
    NorvoSettings::Initialize();
    // A value the asset does not contain, so any write by the manager would show.
    engine::Time::SetTargetFrameRate(-1);
    Performance::PerformanceManager::Initialize();
    EXPECT_EQ(engine::Time::TargetFrameRate(), -1);
    // Initialize reads Enabled again on each call, so switching the module on in place is enough
    // for its 30 to be applied.
    Performance::PerformanceManager::settings->Enabled = true;
    Performance::PerformanceManager::Initialize();
    EXPECT_EQ(engine::Time::TargetFrameRate(), 30);
}

TEST_F(KitLog, GlobalManagersSpawnOnceSurviveAndASceneCopyRemovesItself) {
    rt.WriteResource("Norvo Settings/Global Managers.asset.json", R"({"type": "NorvoKit.GlobalManagersSettings", "Enabled": true})");
    NorvoSettings::Initialize();
    // An earlier test in the same process, such as the launch test, may have left a group here.
    GlobalManagers::Instance.Reset();

    // Runs before the template exists, to cover the missing case. It leaves a plain log line and
    // no instance, and a later call can still spawn the group.
    GlobalManagers::SpawnManagers();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "No global managers group was found."));
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "a missing template is the kit's warning, not a store error";

    rt.WriteResource("GlobalManagers.template.json",
                     R"({"root": {"name": "GlobalManagers", "components": [{"type": "NorvoKit.GlobalManagers"}]}})");
    GlobalManagers::SpawnManagers();
    ASSERT_TRUE(GlobalManagers::Instance);
    engine::GameObject* spawned = GlobalManagers::Instance->GetGameObject();
    EXPECT_EQ(spawned->SceneId(), engine::GameObject::kSurvivesLoads);

    // Stands for a group placed in a scene: it is made directly, not by SpawnManagers, while
    // Instance already holds the first one.
    engine::GameObject* sceneCopy = engine::Instantiate(engine::Resources::LoadTemplate("GlobalManagers"));
    // A handle turns false once its object is destroyed, whereas the raw pointer would dangle and
    // could not be tested.
    engine::Handle<engine::GameObject> copy(sceneCopy);
    // The copy removes itself in the course of a frame, so it is checked only after one has run.
    rt.Frames(1);
    EXPECT_FALSE(copy) << "the second group destroys itself";
    EXPECT_TRUE(engine::Handle<engine::GameObject>(spawned));
    // Leaves no reference to this test's group for the tests that follow.
    GlobalManagers::Instance.Reset();
}
