#pragma once
// GameReset: wiping every saved choice and all progress at once (the developer options' reset).
// Deleting the preference keys alone is not enough: saved numbers already read keep their values
// in memory and would write them back on their next change, and the static services (level
// progression, the mute flags, vibration, quests, tournaments, daily rewards) hold what they read
// at launch. So the reset empties the store, makes every loaded saved data asset read it again
// (its defaults, with its change events, so displays refresh), and then raises OnGameReset, on
// which every holder of saved state reads its keys again. Main thread only.

#include "engine/core/Event.h"

namespace NorvoKit {

class GameReset {
public:
    // Raised after the store was emptied and the loaded saved data assets read it again. Holders of
    // saved state listen here and read their keys again.
    static engine::Event<> OnGameReset;

    // Deletes every preference key, reloads every loaded saved data asset from the emptied store,
    // then raises OnGameReset.
    static void ResetAllSavedData();
};

}  // namespace NorvoKit
