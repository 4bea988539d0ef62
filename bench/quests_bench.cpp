// The quest work of a busy run: a category with three change quests (kills twice, coins) and a
// target-value quest (coins) active, while each frame 10 kills and 10 coin pickups add to their
// saved numbers. Timed: the 20 adds with the quests listening, against the same adds with no
// quest active; the difference is the quests' share. Target: at most 0.05 ms a frame on
// average, and no allocation per frame after the warm-up (keys are composed once per copy).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/data/Resources.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/Runtime.h"
#include "kit/core/ScriptableFloat.h"
#include "live/quests/QuestsCategory.h"
#include "bench/support/Allocations.h"

using namespace engine;

namespace {

constexpr int kKillsPerFrame = 10;
constexpr int kCoinsPerFrame = 10;
constexpr int kWarmUpFrames = 120;

std::filesystem::path WriteData() {
    const auto dir = std::filesystem::temp_directory_path() / ("arena-quests-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "resources" / "Quests");
    std::ofstream(dir / "resources/Kills.asset.json") << R"({"type": "NorvoKit.ScriptableFloat"})";
    std::ofstream(dir / "resources/Coins.asset.json") << R"({"type": "NorvoKit.ScriptableFloat"})";
    std::ofstream(dir / "resources/Gems.asset.json") << R"({"type": "NorvoKit.ScriptableFloat"})";
    auto change = [&](const char* id, const char* number) {
        std::ofstream(dir / "resources/Quests" / (std::string(id) + ".asset.json"))
            << R"({"type": "NorvoKit.Quests.QuestSFChange", "questID": ")" << id << R"(", "progressType": "Bar",
                  "floatChange": {"type": ")" << number << R"(", "amount": 1000000000}, "track": "Increase",
                  "awards": [{"type": "Gems", "amount": 5}]})";
    };
    change("KillsA", "Kills");
    change("KillsB", "Kills");
    change("CoinsA", "Coins");
    std::ofstream(dir / "resources/Quests/CoinsTarget.asset.json")
        << R"({"type": "NorvoKit.Quests.QuestSFTargetValue", "questID": "CoinsTarget", "progressType": "XOutOfY",
              "floatChange": {"type": "Coins", "amount": 2000000000}, "awards": [{"type": "Gems", "amount": 5}]})";
    std::ofstream(dir / "resources/Quests/Run.asset.json")
        << R"({"type": "NorvoKit.Quests.QuestsCategory", "categoryID": "Run", "maxActiveQuestsCount": 4,
              "quests": ["Quests/KillsA", "Quests/KillsB", "Quests/CoinsA", "Quests/CoinsTarget"]})";
    return dir;
}

double Microseconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// One frame's adds, and a runtime frame after (the store commits the frame's writes there).
std::chrono::steady_clock::duration Frame(Runtime& rt, NorvoKit::ScriptableFloat* kills, NorvoKit::ScriptableFloat* coins) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kKillsPerFrame; ++i) kills->Add(1);
    for (int i = 0; i < kCoinsPerFrame; ++i) coins->Add(1);
    const auto spent = std::chrono::steady_clock::now() - start;
    rt.RunFrames(1);
    return spent;
}

void BM_QuestsInABusyRun(benchmark::State& state) {
    const auto data = WriteData();
    {
        RuntimeOptions o;
        o.dataDir = data.string();
        o.saveDir = (data / "save").string();
        Runtime rt(o);
        auto* kills = Resources::Load<NorvoKit::ScriptableFloat>("Kills");
        auto* coins = Resources::Load<NorvoKit::ScriptableFloat>("Coins");

        // The same adds with no quest listening.
        for (int i = 0; i < kWarmUpFrames; ++i) Frame(rt, kills, coins);
        std::chrono::steady_clock::duration bare{};
        long bareFrames = 0;
        for (int i = 0; i < 600; ++i, ++bareFrames) bare += Frame(rt, kills, coins);

        auto category = Resources::Load<NorvoKit::Quests::QuestsCategory>("Quests/Run")->CloneAs<NorvoKit::Quests::QuestsCategory>();
        category->Initialize(nullptr);
        category->Enable();
        category->Activate();
        if (category->GetActiveQuestsCount() != 4) state.SkipWithError("the four quests are not active");
        for (int i = 0; i < kWarmUpFrames; ++i) Frame(rt, kills, coins);

        std::chrono::steady_clock::duration busy{};
        long frames = 0, allocations = 0;
        for (auto _ : state) {
            busy += Frame(rt, kills, coins);
            ++frames;
        }
        // Allocations of the adds and the quest work they set off (the runtime frame between
        // them is left out: it is not the quests').
        for (int i = 0; i < 200; ++i) {
            const long before = bench::Allocations();
            for (int k = 0; k < kKillsPerFrame; ++k) kills->Add(1);
            for (int k = 0; k < kCoinsPerFrame; ++k) coins->Add(1);
            allocations += bench::Allocations() - before;
            rt.RunFrames(1);
        }
        // The quests really counted: every kill of the timed and counted frames is on the first kill quest.
        const long counted = PlayerPrefs::GetInt("Run_KillsA_MadeChange", 0);
        if (counted != (frames + kWarmUpFrames + 200) * kKillsPerFrame) state.SkipWithError("the kill quest did not count every kill");
        state.counters["kills_counted"] = static_cast<double>(counted);
        const double bareUs = Microseconds(bare) / static_cast<double>(bareFrames);
        const double busyUs = Microseconds(busy) / static_cast<double>(frames);
        state.counters["adds_with_quests_ms"] = busyUs / 1000.0;
        state.counters["adds_alone_ms"] = bareUs / 1000.0;
        state.counters["quest_work_ms"] = (busyUs - bareUs) / 1000.0;
        state.counters["allocations_per_frame"] = static_cast<double>(allocations) / 200.0;
        category->Disable();
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_QuestsInABusyRun)->Iterations(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
