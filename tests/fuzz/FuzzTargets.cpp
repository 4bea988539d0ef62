#include "FuzzTargets.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/JsonText.h"
#include "engine/data/Resources.h"
#include "engine/loc/Localization.h"
#include "engine/platform/LocalNotificationCenter.h"
#include "engine/platform/LocalRemoteConfig.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "services/clock/UtcTimeText.h"

namespace fs = std::filesystem;

namespace fuzz {

namespace {

// One headless run for the whole process over a scratch data folder. Its resources folder links
// every top-level entry of the shipped resources, so a fuzzed scene or template that names a
// shipped template or asset reaches it; fuzzed files go to resources/Fuzz and scenes/.
class Harness {
public:
    Harness() {
        char pattern[] = "/tmp/arena-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) std::abort();
        root_ = made;
        data_ = root_ / "data";
        fs::create_directories(data_ / "resources" / "Fuzz");
        fs::create_directories(data_ / "scenes");
        fs::create_directories(root_ / "save");
        std::error_code ec;
        const fs::path shipped = fs::path(ARENA_SOURCE_DATA_DIR) / "resources";
        for (const auto& entry : fs::directory_iterator(shipped, ec))
            fs::create_symlink(entry.path(), data_ / "resources" / entry.path().filename(), ec);
        // Only a crash matters here; the loaders' reports would drown the fuzzer's output.
        engine::Log::SetConsoleLevel(static_cast<engine::LogLevel>(static_cast<int>(engine::LogLevel::Error) + 1));
        engine::RuntimeOptions o;
        o.dataDir = data_.string();
        runtime_ = std::make_unique<engine::Runtime>(o);
        engine::SceneManager::SetBuildList(data_.string(), {});
    }
    engine::Runtime& Rt() { return *runtime_; }
    const fs::path& Data() const { return data_; }
    const fs::path& Root() const { return root_; }

    // Writes the input as a file (relative to the data folder) and returns its path.
    fs::path Write(const std::string& relative, const uint8_t* data, size_t size) {
        const fs::path p = data_ / relative;
        std::ofstream(p, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
        return p;
    }

    // Builds object nodes dormant (as a scene or template load does before waking them) and
    // destroys them again, so each input starts from an empty world.
    void BuildAndDiscard(const nlohmann::json& nodes, const std::string& file, bool sceneMode) {
        std::vector<engine::GameObject*> roots = engine::BuildObjects(nodes, file, nullptr, sceneMode);
        for (engine::GameObject* o : roots) runtime_->GetWorld().Destroy(o);
        runtime_->RunFrames(1);
    }

private:
    fs::path root_;
    fs::path data_;
    std::unique_ptr<engine::Runtime> runtime_;
};

// Made once and kept to the end of the process (tearing a run down among the static destructors
// would race the log); only its scratch folder is removed at exit.
Harness* g_harness = nullptr;
Harness& H() {
    if (!g_harness) {
        g_harness = new Harness();
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(g_harness->Root(), ec);
        });
    }
    return *g_harness;
}

std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

int Scene(const uint8_t* data, size_t size) {
    Harness& h = H();
    const fs::path file = h.Write("scenes/Fuzz.scene.json", data, size);
    engine::Resources::UnloadAll();
    nlohmann::json j;
    std::string error;
    if (!engine::ReadJsonFile(file, j, error) || !j.is_object() || !j.contains("objects") || !j["objects"].is_array())
        return 0;
    h.BuildAndDiscard(j["objects"], file.string(), true);
    return 0;
}

int Template(const uint8_t* data, size_t size) {
    Harness& h = H();
    h.Write("resources/Fuzz/Case.template.json", data, size);
    engine::Resources::UnloadAll();
    if (engine::Template* t = engine::Resources::LoadTemplate("Fuzz/Case"))
        h.BuildAndDiscard(t->Tree()["root"], t->File(), false);
    return 0;
}

int Asset(const uint8_t* data, size_t size) {
    Harness& h = H();
    h.Write("resources/Fuzz/Case.asset.json", data, size);
    engine::Resources::UnloadAll();
    if (engine::Asset* a = engine::Resources::Load("Fuzz/Case")) {
        std::unique_ptr<engine::Asset> copy = a->Clone();  // a copy reads back what was read
        (void)copy;
    }
    return 0;
}

int BuildList(const uint8_t* data, size_t size) {
    Harness& h = H();
    h.Write("build.json", data, size);
    engine::SceneManager::LoadBuildList(h.Data().string());
    for (int i = 0; i < engine::SceneManager::SceneCountInBuildSettings(); ++i)
        (void)engine::SceneManager::BuildIndexByName(engine::SceneManager::ScenePathByBuildIndex(i));
    engine::SceneManager::SetBuildList(h.Data().string(), {});
    return 0;
}

int LocTable(const uint8_t* data, size_t size) {
    engine::Localization loc;
    if (!loc.LoadLocale("en", Text(data, size), "fuzz.json")) return 0;
    loc.SelectLocale("en");
    // Every loaded text goes through the placeholder filling the game uses on it.
    engine::LocArguments args;
    args.Add("1").Add("two").Set("name", "Ranger");
    nlohmann::json root;
    std::string error;
    if (engine::ParseJsonText(Text(data, size), root, error) && root.is_object())
        for (const auto& [table, entries] : root.items())
            if (entries.is_object())
                for (const auto& [key, value] : entries.items()) (void)loc.Get(table, key, args);
    return 0;
}

int RemoteConfig(const uint8_t* data, size_t size) {
    Harness& h = H();
    const fs::path file = h.Write("remote-values.json", data, size);
    const auto answer = engine::LocalRemoteConfig::ReadServer(h.Root().string(), {}, file.string());
    for (const auto& [key, text] : answer.values) {
        engine::ConfigValue v{text};
        (void)v.AsBool();
        (void)v.AsLong();
        (void)v.AsDouble();
        (void)v.BoolValue();
        (void)v.LongValue();
        (void)v.DoubleValue();
    }
    return 0;
}

int Notifications(const uint8_t* data, size_t size) {
    H();
    engine::PlayerPrefs::SetString(engine::LocalNotificationCenter::StoreKey, Text(data, size));
    {
        engine::LocalNotificationCenter center;
        for (double now : {0.0, 1.7e9, 1e10, 1e300, -1e300}) center.Tick(now);
        center.SendNotification(engine::PlatformNotification{}, "fuzz");
    }
    // What the first launch kept (mended) reads back at the next.
    engine::LocalNotificationCenter again;
    again.Tick(2e9);
    engine::PlayerPrefs::DeleteAll();
    return 0;
}

int SavedTime(const uint8_t* data, size_t size) {
    const std::optional<UtcTimeText::TimePoint> t = UtcTimeText::Read(Text(data, size));
    if (!t) return 0;
    // What reads writes back to a text that reads as the same moment, to the millisecond.
    const std::string written = UtcTimeText::Write(*t);
    const std::optional<UtcTimeText::TimePoint> back = UtcTimeText::Read(written);
    using std::chrono::milliseconds;
    if (!back || std::chrono::floor<milliseconds>(*t) != *back) {
        std::fprintf(stderr, "saved time \"%s\" did not read back\n", written.c_str());
        std::abort();
    }
    (void)UtcTimeText::WriteSpan(*t - *back);
    return 0;
}

}  // namespace

const std::vector<Target>& Targets() {
    static const std::vector<Target> targets = {
        {"scene", &Scene},         {"template", &Template},         {"asset", &Asset},
        {"buildlist", &BuildList}, {"loctable", &LocTable},         {"remoteconfig", &RemoteConfig},
        {"notifications", &Notifications}, {"savedtime", &SavedTime},
    };
    return targets;
}

const Target* Find(std::string_view name) {
    for (const Target& t : Targets())
        if (name == t.name) return &t;
    return nullptr;
}

}  // namespace fuzz
