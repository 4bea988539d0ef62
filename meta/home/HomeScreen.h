#pragma once
// HomeScreen: the home screen's arena choice and play controls. It holds the selected level
// (0-based; level n + 1 is arena n + 1), tells whether that level is already completed (which
// opens its endless mode), writes the game mode the level's mode switch reads, and plays the
// selected level: an unlocked one is selected in the arena counters, counted as an attempt and
// loaded; a locked one shows the locked note.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Text.h"
#include "kit/core/LocalizedString.h"
#include "kit/core/ScriptableFloat.h"

class HomeScreen : public engine::Component {
public:
    static constexpr float kNoteSeconds = 3;

    engine::Handle<NorvoKit::ScriptableFloat> gameModeSF;  // 0 waves, 1 endless
    engine::Handle<engine::Text> levelTxt;                 // the selected arena's title
    NorvoKit::LocalizedString arenaLabel;                  // "Arena {0}"
    NorvoKit::LocalizedString lockedArenaMsg;

    // Run-time state.
    int curLevelIndex = 0;
    engine::Event<> OnLevelSelected;

    void Awake() override;

    // True when the selected level number is below the latest unlocked one.
    bool IsSelectedLevelCompleted() const;
    bool IsSelectedLevelUnlocked() const;
    void SetCurGameModeIndex(int index);
    // Plays the selected level in the current game mode (the locked note on a locked arena).
    void PlaySelectedLevel();
    // Plays the selected level's authored waves (the Play button).
    void PlayWaves();
    // Selects a level by index, kept inside the arenas of the build.
    void SelectLevel(int index);
    void SelectNextLevel() { SelectLevel(curLevelIndex + 1); }
    void SelectPreviousLevel() { SelectLevel(curLevelIndex - 1); }

private:
    void RefreshLevelText();
};
