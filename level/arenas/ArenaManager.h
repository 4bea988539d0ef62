#pragma once
// ArenaManager: the arena counters the rest of the game reads (how many arenas there are, how
// many are unlocked, which one is selected, minutes the game has run), kept in step with level
// progression: arena n is level n. It sits in the home scene and in every level scene and syncs
// the counters when the scene loads; the selected arena reads -1 while no level is open.

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "kit/core/ScriptableFloat.h"
#include "live/quests/EventTrigger.h"

class ArenaManager : public engine::Component {
public:
    static engine::Handle<ArenaManager> Instance;

    engine::Handle<NorvoKit::ScriptableFloat> totalArenasSF;
    engine::Handle<NorvoKit::ScriptableFloat> unlockedArenasSF;
    engine::Handle<NorvoKit::ScriptableFloat> selectedArenaSF;  // 1-based; -1 with no level open
    engine::Handle<NorvoKit::ScriptableFloat> totalPlayedMinutesGameSF;
    engine::Handle<NorvoKit::Quests::EventTrigger> newArenaUnlockET;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Stores the selected arena number (the home screen passes level index + 1).
    void SelectArena(int index);
    // Unlocks the next level, raises the new-arena trigger and reports the unlocked count.
    void UnlockNextArena();
    bool IsThereAnyLockedArenas() const;
    // True only for the first locked arena (latest level number + 1).
    static bool IsArenaUnlockable(int arenaNumber);

private:
    engine::Routine CountPlayedMinutes();
    engine::RoutineHandle minutes_;
};
