#include "level/arenas/ArenaManager.h"

#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "kit/progression/ProgressManager.h"
#include "services/analytics/AnalyticsManager.h"

engine::Handle<ArenaManager> ArenaManager::Instance;

namespace {
constexpr float kSecondsPerMinute = 60;
float ValueOf(const engine::Handle<NorvoKit::ScriptableFloat>& number) {
    NorvoKit::ScriptableFloat* n = number.Get();
    return n ? n->GetValue() : 0.0f;
}
}  // namespace

void ArenaManager::Awake() {
    Instance = engine::Handle<ArenaManager>(this);
    using PM = NorvoKit::ProgressManager;
    if (NorvoKit::ScriptableFloat* unlocked = unlockedArenasSF.Get()) unlocked->Set(static_cast<float>(PM::LatestLevelNumber()));
    if (NorvoKit::ScriptableFloat* selected = selectedArenaSF.Get()) selected->Set(static_cast<float>(PM::OpenedLevelNumber()));
}

void ArenaManager::OnEnable() {
    // One counting routine per enabled stretch; a stretch shorter than a minute counts nothing.
    if (minutes_.IsValid()) StopRoutine(minutes_);
    minutes_ = StartRoutine(CountPlayedMinutes());
}

void ArenaManager::OnDisable() {
    if (minutes_.IsValid()) StopRoutine(minutes_);
    minutes_ = {};
}

engine::Routine ArenaManager::CountPlayedMinutes() {
    for (;;) {
        // Real time: pauses and slow motion do not stop the game's clock of played minutes.
        co_await engine::WaitForSecondsRealtime(kSecondsPerMinute);
        if (NorvoKit::ScriptableFloat* minutes = totalPlayedMinutesGameSF.Get()) minutes->Add(1);
    }
}

void ArenaManager::SelectArena(int index) {
    if (NorvoKit::ScriptableFloat* selected = selectedArenaSF.Get()) selected->Set(static_cast<float>(index));
}

void ArenaManager::UnlockNextArena() {
    // The progression's unlock also closes the opened level and marks the new one as opened last,
    // as fits the home's Unlock. An arena opened during a run (its arena quest completed by a
    // kill) must leave the run's level open: its loss or win still reports to the progression, and
    // winning an arena already passed does not open one more.
    using PM = NorvoKit::ProgressManager;
    const int opened = PM::OpenedLevelNumber();
    const int lastOpened = PM::LastOpenedLevelNumber();
    PM::UnlockNextLevel();
    if (opened >= 0) {
        PM::OpenedLevelNumber(opened);
        PM::LastOpenedLevelNumber(lastOpened);
    }
    if (NorvoKit::Quests::EventTrigger* trigger = newArenaUnlockET.Get()) trigger->TriggerEvent();
    if (NorvoKit::ScriptableFloat* unlocked = unlockedArenasSF.Get()) unlocked->Add(1);
    if (AnalyticsManager* analytics = AnalyticsManager::Instance.Get())
        analytics->OnArenaUnlocked(engine::Mathf::RoundHalfEven(ValueOf(unlockedArenasSF)));
}

bool ArenaManager::IsThereAnyLockedArenas() const { return ValueOf(unlockedArenasSF) < ValueOf(totalArenasSF); }

bool ArenaManager::IsArenaUnlockable(int arenaNumber) {
    return arenaNumber == NorvoKit::ProgressManager::LatestLevelNumber() + 1;
}

ENGINE_REGISTER(ArenaManager) {
    using T = ArenaManager;
    type.Name("ArenaManager")
        .Base<engine::Component>()
        .Field("totalArenasSF", &T::totalArenasSF, "number of arenas in the game")
        .Field("unlockedArenasSF", &T::unlockedArenasSF, "number of unlocked arenas")
        .Field("selectedArenaSF", &T::selectedArenaSF, "the selected arena, 1-based; -1 with no level open")
        .Field("totalPlayedMinutesGameSF", &T::totalPlayedMinutesGameSF, "minutes the game has run")
        .Field("newArenaUnlockET", &T::newArenaUnlockET, "raised when an arena is unlocked")
        .Method("SelectArena", &T::SelectArena)
        .Method("UnlockNextArena", &T::UnlockNextArena);
}
