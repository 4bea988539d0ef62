// Cost of a busy frame for the preferences store: 1 000 writes followed by the frame's commit
// (one SQLite transaction in WAL mode) into a store that already holds those keys.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/prefs/PrefsStore.h"

namespace {

void BM_ThousandWritesAndCommit(benchmark::State& state) {
    char tmpl[] = "/tmp/arena-prefs-bench-XXXXXX";
    if (!mkdtemp(tmpl)) {
        state.SkipWithError("cannot create a temporary save folder");
        return;
    }
    const std::string dir = tmpl;
    {
        engine::PrefsStore store;
        store.Open(dir);
        std::vector<std::string> keys;
        for (int i = 0; i < 1000; ++i) keys.push_back("progress.level" + std::to_string(i) + ".stars");
        int frame = 0;
        for (auto _ : state) {
            ++frame;
            for (int i = 0; i < 1000; ++i) {
                // A mix of the three types, as a save of the game's progress writes them.
                if (i % 3 == 0) store.SetInt(keys[i], frame + i);
                else if (i % 3 == 1) store.SetFloat(keys[i], static_cast<float>(frame) * 0.5f);
                else store.SetString(keys[i], "hero");
            }
            store.CommitFrame();
        }
        state.SetItemsProcessed(state.iterations() * 1000);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_ThousandWritesAndCommit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
