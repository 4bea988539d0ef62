#include "meta/home/HomeScreen.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/text/Format.h"
#include "kit/progression/ProgressManager.h"
#include "level/arenas/ArenaManager.h"
#include "meta/presentation/NoteSystem.h"
#include "services/analytics/AnalyticsManager.h"

void HomeScreen::Awake() {
    // The home opens on the latest unlocked arena.
    const int latest = NorvoKit::ProgressManager::LatestLevelNumber();
    const int total = std::max(1, NorvoKit::ProgressManager::totalLevelsCount);
    curLevelIndex = std::clamp(latest - 1, 0, total - 1);
    RefreshLevelText();
}

bool HomeScreen::IsSelectedLevelCompleted() const {
    return curLevelIndex + 1 < NorvoKit::ProgressManager::LatestLevelNumber();
}

bool HomeScreen::IsSelectedLevelUnlocked() const {
    return curLevelIndex + 1 <= NorvoKit::ProgressManager::LatestLevelNumber();
}

void HomeScreen::SetCurGameModeIndex(int index) {
    if (NorvoKit::ScriptableFloat* mode = gameModeSF.Get()) mode->Set(static_cast<float>(index));
}

void HomeScreen::PlaySelectedLevel() {
    if (!IsSelectedLevelUnlocked()) {
        // The arena keys come with the arena selector; until then a locked arena only says so.
        if (NoteSystem* note = NoteSystem::Instance.Get()) note->Display(lockedArenaMsg.GetLocalizedString(), kNoteSeconds);
        return;
    }
    const int levelNumber = curLevelIndex + 1;
    if (ArenaManager* arenas = ArenaManager::Instance.Get()) arenas->SelectArena(levelNumber);
    if (AnalyticsManager* analytics = AnalyticsManager::Instance.Get()) analytics->AddAttempt(levelNumber);
    NorvoKit::ProgressManager::LoadLevel(levelNumber);
}

void HomeScreen::PlayWaves() {
    SetCurGameModeIndex(0);
    PlaySelectedLevel();
}

void HomeScreen::SelectLevel(int index) {
    const int total = std::max(1, NorvoKit::ProgressManager::totalLevelsCount);
    curLevelIndex = std::clamp(index, 0, total - 1);
    RefreshLevelText();
    OnLevelSelected.Invoke();
}

void HomeScreen::RefreshLevelText() {
    if (engine::Text* text = levelTxt.Get())
        text->SetText(engine::Format(arenaLabel.GetLocalizedString(), curLevelIndex + 1));
}

ENGINE_REGISTER(HomeScreen) {
    using T = HomeScreen;
    type.Name("HomeScreen")
        .Base<engine::Component>()
        .Field("gameModeSF", &T::gameModeSF, "the game mode the level's mode switch reads: 0 waves, 1 endless")
        .Field("levelTxt", &T::levelTxt, "the selected arena's title")
        .Field("arenaLabel", &T::arenaLabel, "the arena title with its number as {0}")
        .Field("lockedArenaMsg", &T::lockedArenaMsg, "the note on a locked arena")
        .Event("OnLevelSelected", &T::OnLevelSelected)
        .Method("PlaySelectedLevel", &T::PlaySelectedLevel)
        .Method("PlayWaves", &T::PlayWaves)
        .Method("SetCurGameModeIndex", &T::SetCurGameModeIndex)
        .Method("SelectNextLevel", &T::SelectNextLevel)
        .Method("SelectPreviousLevel", &T::SelectPreviousLevel);
}
