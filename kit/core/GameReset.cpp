#include "kit/core/GameReset.h"

#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/core/ResettableAsset.h"

namespace NorvoKit {

engine::Event<> GameReset::OnGameReset;

void GameReset::ResetAllSavedData() {
    engine::PlayerPrefs::DeleteAll();
    // Reading again may raise change events whose listeners write keys (a level link, a display):
    // they write the defaults, which is what the emptied store would give them anyway.
    for (engine::Asset* asset : engine::Resources::Loaded())
        if (auto* saved = dynamic_cast<ResettableAsset*>(asset)) saved->ReloadSavedData();
    engine::Log::Info("Game reset: every saved key deleted and the saved data read again.");
    OnGameReset.Invoke();
}

}  // namespace NorvoKit
