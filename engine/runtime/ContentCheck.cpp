/*
 * Collects problems by running the game's own loaders over a data folder and listening to the log.
 * CheckContent installs a log sink, starts a Runtime on the folder and runs the checks one after
 * another; they return nothing and report through Log, so anything logged at warning level or
 * above lands in its result. Scenes and templates are built in that runtime's world and destroyed
 * at once, without a launch or a frame. The Runtime has to exist before the checks, since its
 * constructor points Resources at the folder.
 */
#include "engine/runtime/ContentCheck.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/data/JsonText.h"
#include "engine/data/Resources.h"
#include "engine/loc/Localization.h"
#include "engine/platform/LocalRemoteConfig.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// The size test is strict, so a name that is nothing but the ending does not match: a file called
// just ".scene.json" has no scene name.
bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() > end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The files under `folder` (recursively), sorted, as paths relative to it.
std::vector<std::string> FilesUnder(const fs::path& folder) {
    // A missing folder gives an empty list and no report, so a data folder may lack any of the
    // folders listed this way.
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file()) out.push_back(fs::relative(it->path(), folder, ec).generic_string());
    // Directory iteration has no defined order; sorting makes the problems come out in the same
    // order on every run.
    std::sort(out.begin(), out.end());
    return out;
}

// Builds object nodes dormant and removes them again: their reports are the check.
void BuildAndDiscard(World& world, const nlohmann::json& nodes, const std::string& file, bool sceneMode) {
    // Destroy only marks an object for removal. The frame loop normally flushes those, but no
    // frame runs here, so the flush below keeps one file's objects from piling up behind the next.
    for (GameObject* o : BuildObjects(nodes, file, nullptr, sceneMode)) world.Destroy(o);
    world.FlushDestroyed();
}

void CheckScenes(World& world, const fs::path& data) {
    for (const std::string& rel : FilesUnder(data / "scenes")) {
        const std::string file = (data / "scenes" / rel).generic_string();
        if (!EndsWith(rel, ".scene.json")) {
            Log::Error(file + " is not a scene (a scene is <Name>.scene.json)");
            continue;
        }
        nlohmann::json j;
        std::string error;
        if (!ReadJsonFile(file, j, error)) {
            Log::Error("The scene file " + file + " " + error + ".");
            continue;
        }
        if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
            Log::Error(file + ": a scene needs an \"objects\" array.");
            continue;
        }
        // Unknown keys are only warned about, and the objects are still built, so one run reports
        // the problems of both.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "objects") Log::Warning(file + ": unknown key \"" + it.key() + "\" of a scene; it is ignored");
        BuildAndDiscard(world, j["objects"], file, true);
    }
}

void CheckResources(World& world, const fs::path& data) {
    const fs::path resources = data / "resources";
    for (const std::string& rel : FilesUnder(resources)) {
        // The longer endings are tested first, because ".json" matches them as well. The resource
        // path is the relative path without its ending: "ui/Shop.template.json" is loaded as
        // "ui/Shop".
        if (EndsWith(rel, ".template.json")) {
            const std::string path = rel.substr(0, rel.size() - std::string(".template.json").size());
            if (Template* t = Resources::LoadTemplate(path)) BuildAndDiscard(world, t->Tree()["root"], t->File(), false);
        } else if (EndsWith(rel, ".asset.json")) {
            Resources::Load(rel.substr(0, rel.size() - std::string(".asset.json").size()));
        } else if (EndsWith(rel, ".json")) {
            Log::Error((resources / rel).generic_string() +
                       " is neither an asset nor a template (<name>.asset.json or <name>.template.json); the game never reads it");
        }
    }
}

// The texts of one locale file as "Table/Key", or nothing when it does not read (the loader has
// reported it then).
std::set<std::string> LocaleKeys(const fs::path& file) {
    std::set<std::string> keys;
    nlohmann::json j;
    std::string error;
    if (!ReadJsonFile(file, j, error) || !j.is_object()) return keys;
    // A file holding {"Menu": {"Play": "Start"}} yields "Menu/Play". Tables that are not objects
    // and values that are not text add no key, so a key with a number as its value counts as
    // missing from that locale.
    for (const auto& [table, entries] : j.items())
        if (entries.is_object())
            for (const auto& [key, value] : entries.items())
                if (value.is_string()) keys.insert(table + "/" + key);
    return keys;
}

void CheckLocalization(const fs::path& data) {
    const fs::path folder = data / "loc";
    // This table is loaded only for what the loader reports; the comparison below reads the files
    // again through LocaleKeys.
    Localization loc;
    loc.LoadFolder(folder.string());
    const fs::path english = folder / (std::string(Localization::kFallbackLocale) + ".json");
    std::error_code ec;
    if (!fs::is_regular_file(english, ec)) {
        Log::Error("Localization: " + english.generic_string() + " does not exist; every locale falls back to it");
        // Without the English file there is no reference, and comparing would flag every key of
        // every other locale.
        return;
    }
    const std::set<std::string> reference = LocaleKeys(english);
    for (const std::string& rel : FilesUnder(folder)) {
        const fs::path file = folder / rel;
        // The culture names are not a locale: they are checked when they load.
        if (file == english || !EndsWith(rel, ".json") || rel == Localization::kCulturesFile) continue;
        const std::set<std::string> keys = LocaleKeys(file);
        // The comparison runs both ways: first the English keys this locale lacks, then the keys
        // it has that English does not.
        for (const std::string& key : reference)
            if (!keys.count(key)) Log::Warning("Localization: " + file.generic_string() + ": " + key + " is missing (English has it)");
        for (const std::string& key : keys)
            if (!reference.count(key)) Log::Warning("Localization: " + file.generic_string() + ": " + key + " is not in English");
    }
}

void CheckRemoteConfigDefaults(const fs::path& data) {
    const fs::path file = data / "remoteconfig" / "defaults.json";
    // ReadServer hands its findings back in the answer, so they are logged here to reach the sink
    // like the rest.
    const auto answer = LocalRemoteConfig::ReadServer({}, {}, file.string());
    for (const std::string& warning : answer.warnings) Log::Warning("Remote config: " + warning);
    if (!answer.ok) Log::Error("Remote config: " + answer.error);
}

}  // namespace

std::vector<LogEntry> CheckContent(const std::string& dataDir) {
    std::vector<LogEntry> problems;
    // The sink holds a reference to the local list, so it has to be removed before this function
    // returns. It goes in ahead of the Runtime to catch what start-up reports too.
    const int sink = Log::AddSink([&problems](const LogEntry& e) {
        if (e.level >= LogLevel::Warning) problems.push_back(e);
    });
    {
        // This inner block ends the Runtime while the sink is still installed, so messages logged
        // during its teardown are collected as well.
        const fs::path data = dataDir;
        RuntimeOptions options;
        options.dataDir = dataDir;
        Runtime runtime(options);
        // When the build list does not load, only the test of its entries is skipped; the folder
        // checks below still run.
        if (SceneManager::LoadBuildList(dataDir)) {
            for (int i = 0; i < SceneManager::SceneCountInBuildSettings(); ++i) {
                const fs::path scene = data / SceneManager::ScenePathByBuildIndex(i);
                std::error_code ec;
                if (!fs::is_regular_file(scene, ec))
                    Log::Error((data / "build.json").generic_string() + ": scenes[" + std::to_string(i) + "]: " +
                               scene.generic_string() + " does not exist");
            }
        }
        CheckScenes(runtime.GetWorld(), data);
        CheckResources(runtime.GetWorld(), data);
        CheckLocalization(data);
        CheckRemoteConfigDefaults(data);
    }
    Log::RemoveSink(sink);
    return problems;
}

}  // namespace engine
