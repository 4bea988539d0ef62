#include "app/bot/ProgressJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "combat/hero/PlayableCharactersContainer.h"
#include "engine/data/Resources.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/Runtime.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/progression/ProgressManager.h"

namespace bot {

namespace {

constexpr const char* kCurrencies[] = {"Coins", "Gems", "HeroMedals", "HeroShards", "Scrap", "ArenaKeys"};
constexpr const char* kHeroRoster = "Hero/Roster";

}  // namespace

ProgressJournal::ProgressJournal(engine::Runtime& runtime, const std::string& path) : runtime_(runtime) {
    // Plain appends through the system: a line written is the kernel's before the process can be
    // killed, whatever happens to the process next.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    runtime_.AddFrameHook(engine::FramePhase::BeforeCommit, [this] { OnBeforeCommit(); });
}

ProgressJournal::~ProgressJournal() {
    if (fd_ >= 0) ::close(fd_);
}

std::vector<std::string> ProgressJournal::WatchedKeys() {
    std::vector<std::string> keys;
    for (const char* name : kCurrencies)
        if (auto* number = engine::Resources::Load<NorvoKit::ScriptableFloat>(std::string("Currencies/") + name))
            keys.push_back(number->PrefsKey());
    keys.push_back(NorvoKit::ProgressManager::kLatestLevelKey);
    if (auto* roster = engine::Resources::Load<PlayableCharactersContainer>(kHeroRoster))
        for (const engine::Handle<PlayableCharacter>& hero : roster->characters)
            if (hero.Get())
                if (NorvoKit::ScriptableFloat* level = hero->EvolutionLevelSF()) keys.push_back(level->PrefsKey());
    return keys;
}

std::string ProgressJournal::Values(const std::vector<std::string>& keys) {
    std::string out;
    char number[64];
    for (const std::string& key : keys) {
        // A watched value is saved as a float (saved numbers) or an int (the arena opened); a
        // missing key reads "-".
        if (!engine::PlayerPrefs::HasKey(key)) {
            out += (out.empty() ? "" : " ") + key + "=-";
            continue;
        }
        constexpr float kNotFloat = -3.0e38f;
        const float f = engine::PlayerPrefs::GetFloat(key, kNotFloat);
        if (f != kNotFloat) std::snprintf(number, sizeof number, "%.9g", static_cast<double>(f));
        else std::snprintf(number, sizeof number, "%d", engine::PlayerPrefs::GetInt(key, 0));
        out += (out.empty() ? "" : " ") + key + "=" + number;
    }
    return out;
}

void ProgressJournal::OnBeforeCommit() {
    if (fd_ < 0) return;
    // The watched keys are known once the game's data has loaded.
    if (keys_.empty()) keys_ = WatchedKeys();
    if (keys_.empty()) return;
    std::string values = Values(keys_);
    if (values == last_) return;
    last_ = values;
    const std::string line = "frame=" + std::to_string(runtime_.FramesRun() + 1) + " " + values + "\n";
    if (::write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace bot
