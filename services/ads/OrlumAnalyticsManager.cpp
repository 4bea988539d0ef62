/*
 * Keeps two lists of named counters and passes level events on to the publisher's SDK. AddTotal
 * changes a list in memory, SaveTotals and LoadTotals move both lists to and from the preferences
 * through ToText and FromText, and an addition is lost unless a save follows it. The per-level
 * list also depends on its saved key, whose absence means a new count. The two small components at
 * the end touch none of this state.
 */
#include "services/ads/OrlumAnalyticsManager.h"

#include <charconv>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/platform/PublisherSdk.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/progression/ProgressManager.h"
#include "services/ads/OrlumAdsManager.h"

engine::Handle<OrlumAnalyticsManager> OrlumAnalyticsManager::Instance;

namespace {

// Finds the counter by a linear search, or appends it at 0. The reference points into the vector,
// so it holds only until the next insertion; callers use it at once.
int& Entry(OrlumAnalyticsManager::Totals& map, const std::string& name) {
    for (auto& [key, value] : map)
        if (key == name) return value;
    return map.emplace_back(name, 0).second;
}

// Shared by the four level handlers; without a publisher SDK the event is dropped silently.
void ReportLevel(engine::PublisherLevelEvent event) {
    if (engine::PublisherSdk* publisher = engine::PublisherSdk::Current())
        publisher->ReportLevel(event, NorvoKit::ProgressManager::OpenedLevelNumber(), 1, "Level", "Level", {});
}

}  // namespace

void OrlumAnalyticsManager::Awake() {
    if (!Instance) Instance = this;
}

// Only the holder clears the shared handle, so destroying a later duplicate leaves the first
// instance in place.
void OrlumAnalyticsManager::OnDestroy() {
    if (Instance.Get() == this) Instance.Reset();
}

void OrlumAnalyticsManager::AddTotal(const std::string& type, int amount) { Entry(totals, type) += amount; }

// The level number is ignored. With the key missing, saving the emptied list writes the key again,
// so the next call adds instead of clearing; that save also writes the all-time totals. The new
// amount itself is added after the save and stays in memory.
void OrlumAnalyticsManager::AddTotal(int, const std::string& type, int amount) {
    // The level totals live under one key; without it they start afresh.
    if (!engine::PlayerPrefs::HasKey(kLevelTotalsKey)) {
        totalsLvl.clear();
        SaveTotals();
    }
    Entry(totalsLvl, type) += amount;
}

// Names are written unescaped, so a comma inside one would split its entry when read back.
std::string OrlumAnalyticsManager::ToText(const Totals& map) {
    std::string text;
    for (const auto& [name, value] : map) {
        if (!text.empty()) text += ",";
        text += name + ":" + std::to_string(value);
    }
    return text;
}

OrlumAnalyticsManager::Totals OrlumAnalyticsManager::FromText(const std::string& text) {
    Totals map;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string entry = text.substr(start, end - start);
        // For the last entry this goes one past the end of the text, which ends the loop.
        start = end + 1;
        // The last colon separates the number, so "a:b:3" reads as name "a:b" with 3.
        const size_t colon = entry.rfind(':');
        int value = 0;
        const char* first = colon == std::string::npos ? nullptr : entry.data() + colon + 1;
        const char* last = entry.data() + entry.size();
        // The number must reach the end of the entry: "coins:3x", "coins:" and ":3" are all
        // skipped.
        if (!first || colon == 0 || first == last || std::from_chars(first, last, value).ptr != last) {
            engine::Log::Warning("OrlumAnalyticsManager: the saved total \"" + entry + "\" is not name:number; skipped");
            continue;
        }
        // Repeated names add up: "coins:3,coins:2" gives coins 5.
        Entry(map, entry.substr(0, colon)) += value;
    }
    return map;
}

void OrlumAnalyticsManager::SaveTotals() {
    engine::PlayerPrefs::SetString(kTotalsKey, ToText(totals));
    engine::PlayerPrefs::SetString(kLevelTotalsKey, ToText(totalsLvl));
}

void OrlumAnalyticsManager::LoadTotals() {
    totals = FromText(engine::PlayerPrefs::GetString(kTotalsKey));
    totalsLvl = FromText(engine::PlayerPrefs::GetString(kLevelTotalsKey));
}

void OrlumAnalyticsManager::OnLevelStarted() { ReportLevel(engine::PublisherLevelEvent::Start); }
void OrlumAnalyticsManager::OnLevelCompleted() { ReportLevel(engine::PublisherLevelEvent::Complete); }
void OrlumAnalyticsManager::OnLevelFailed() { ReportLevel(engine::PublisherLevelEvent::Fail); }
void OrlumAnalyticsManager::OnLevelReplayed() { ReportLevel(engine::PublisherLevelEvent::Restart); }

void OrlumAdsTester::ShowVideo() {
    if (!engine::Application::IsDebugBuild()) return;
    OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
    if (!ads) {
        engine::Log::Warning("AD TEST - no ad service in this run");
        return;
    }
    // The callbacks capture nothing, so they stay valid even if this button is destroyed while the
    // ad is showing.
    ads->ShowRewardedAd(
        "ADTEST", [] { engine::Log::Info("AD TEST - Reward Received"); }, [] { engine::Log::Info("AD TEST - Video Failed"); },
        [] { engine::Log::Info("AD TEST - Video Hidden"); }, [] { engine::Log::Info("AD TEST - Video Not Available"); });
}

void OrlumDebuggerControl::Start() {
    if (engine::PublisherSdk* publisher = engine::PublisherSdk::Current())
        publisher->SetDebuggerVisible(engine::Application::IsDebugBuild());
}

ENGINE_REGISTER(OrlumAnalyticsManager) {
    using T = OrlumAnalyticsManager;
    type.Name("OrlumAnalyticsManager")
        .Base<engine::Component>()
        .Method("SaveTotals", &T::SaveTotals)
        .Method("LoadTotals", &T::LoadTotals)
        .Method("OnLevelStarted", &T::OnLevelStarted)
        .Method("OnLevelCompleted", &T::OnLevelCompleted)
        .Method("OnLevelFailed", &T::OnLevelFailed)
        .Method("OnLevelReplayed", &T::OnLevelReplayed);
}

ENGINE_REGISTER(OrlumAdsTester) {
    type.Name("OrlumAdsTester").Base<engine::Component>().Method("ShowVideo", &OrlumAdsTester::ShowVideo);
}

ENGINE_REGISTER(OrlumDebuggerControl) { type.Name("OrlumDebuggerControl").Base<engine::Component>(); }
