/*
 * Keeps callbacks tagged with a stage in one process-wide list; running or listing a stage filters
 * that list, and a hook that throws a standard exception is logged so the next ones still run.
 */
#include "engine/core/Launch.h"

#include "engine/core/Log.h"

namespace engine {
namespace {
struct Entry {
    LaunchStage stage;
    LaunchHooks::Hook hook;
    std::string name;
};
std::vector<Entry>& Hooks() {
    static std::vector<Entry> hooks;
    return hooks;
}
}  // namespace

bool LaunchHooks::Register(LaunchStage stage, Hook hook, std::string name) {
    Hooks().push_back(Entry{stage, hook, std::move(name)});
    return true;
}

void LaunchHooks::Run(LaunchStage stage) {
    // A hook added during this pass therefore first runs at the next Run of its stage.
    auto hooks = Hooks();  // a hook may register another
    for (auto& e : hooks) {
        if (e.stage != stage) continue;
        try {
            e.hook();
        } catch (const std::exception& ex) {
            Log::Error("Launch hook " + e.name + " failed: " + ex.what());
        }
    }
}

std::vector<std::string> LaunchHooks::Names(LaunchStage stage) {
    std::vector<std::string> out;
    for (auto& e : Hooks())
        if (e.stage == stage) out.push_back(e.name);
    return out;
}

}  // namespace engine
