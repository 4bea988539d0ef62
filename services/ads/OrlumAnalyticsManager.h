#pragma once
// The older analytics wrapper and two small test components kept beside the current services.
//
// OrlumAnalyticsManager reports level starts, wins, losses and replays to the publisher's SDK and
// keeps named running totals (all-time and for the current level) in the preferences store as
// text: name ":" value entries joined by "," in the order the names first appeared ("coins:3,gems:1").
// Nothing in the game calls it; its operations are there to be bound in scenes.
//
// OrlumAdsTester is a developer button that asks for a rewarded ad under "ADTEST" and logs how it
// ended. OrlumDebuggerControl shows the publisher SDK's debugger entry in developer builds and
// hides it in others.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"

class OrlumAnalyticsManager : public engine::Component {
public:
    // Named totals in the order their names first appeared.
    using Totals = std::vector<std::pair<std::string, int>>;
    static constexpr const char* kTotalsKey = "Analytics_Totals";
    static constexpr const char* kLevelTotalsKey = "Analytics_Lvl_totals";

    // The first instance created; null until then and once it is gone.
    static engine::Handle<OrlumAnalyticsManager> Instance;

    Totals totals;
    Totals totalsLvl;

    void Awake() override;
    void OnDestroy() override;

    // Adds to an all-time total (created at 0).
    void AddTotal(const std::string& type, int amount);
    // Adds to a total of the current level; the level totals start afresh when none are saved.
    void AddTotal(int lvl, const std::string& type, int amount);
    // Writes both maps in their text form.
    void SaveTotals();
    // Replaces both maps with what is saved (absent or empty text: empty).
    void LoadTotals();

    // Level reports to the publisher's SDK: the opened level, attempt 1, mission "Level".
    void OnLevelStarted();
    void OnLevelCompleted();
    void OnLevelFailed();
    void OnLevelReplayed();

    // The text form of a map, and a map read from it (malformed entries are logged and skipped).
    static std::string ToText(const Totals& map);
    static Totals FromText(const std::string& text);
};

class OrlumAdsTester : public engine::Component {
public:
    // Asks for a rewarded ad under "ADTEST" (developer builds only) and logs its end.
    void ShowVideo();
};

class OrlumDebuggerControl : public engine::Component {
public:
    // Shows the publisher SDK's debugger entry in developer builds, hides it otherwise.
    void Start() override;
};
