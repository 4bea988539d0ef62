/*
 * Runs a boss's theme from the moment the component is enabled until the boss dies, the level
 * concludes or the component is disabled, whichever comes first. Enabling subscribes to both
 * events, starts the track and keeps its id. Every ending goes through StopTheme, which resets
 * that id to -1, so a second ending finds nothing to stop.
 */
#include "level/bosses/BossThemeOverlay.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "level/run/LevelManager.h"

using NorvoKit::MusicPlayer;

void BossThemeOverlay::OnEnable() {
    if (!trackPlayer.Get()) trackPlayer = engine::Handle<NorvoKit::TrackPlayer>(GetGameObject()->GetComponent<NorvoKit::TrackPlayer>());
    if (!healthy.Get()) healthy = engine::Handle<NorvoKit::Healthy>(GetGameObject()->GetComponent<NorvoKit::Healthy>());
    NorvoKit::TrackPlayer* player = trackPlayer.Get();
    // Returning before the subscriptions leaves OnDisable with no listener to remove.
    if (!player) {
        engine::Log::Error("BossThemeOverlay on \"" + GetGameObject()->Name() + "\": no TrackPlayer; the boss has no theme.");
        return;
    }
    if (NorvoKit::Healthy* health = healthy.Get()) {
        deathListener_ = health->OnDeath.AddListener(this, &BossThemeOverlay::OnBossDeath);
        // Kept apart from healthy, so the listener is removed from the object it was added to even
        // if healthy is reassigned meanwhile.
        listenedHealth_ = healthy;
    }
    concludedListener_ = LevelManager::OnLevelConcluded.AddListener(this, &BossThemeOverlay::OnLevelConcluded);
    player->Play();
    themeId_ = player->LastTrackId();
}

void BossThemeOverlay::OnDisable() {
    if (NorvoKit::Healthy* health = listenedHealth_.Get()) health->OnDeath.RemoveListener(deathListener_);
    listenedHealth_ = {};
    if (concludedListener_) LevelManager::OnLevelConcluded.RemoveListener(concludedListener_);
    concludedListener_ = 0;
    StopTheme();
}

// The sign test comes first, so MusicPlayer is not asked about -1.
bool BossThemeOverlay::IsThemePlaying() const { return themeId_ >= 0 && MusicPlayer::IsPlayingOverlay(themeId_); }

void BossThemeOverlay::StopTheme() {
    if (IsThemePlaying()) {
        const NorvoKit::TrackPlayer* player = trackPlayer.Get();
        // The id is enough to stop the track; a vanished TrackPlayer only costs the fade.
        MusicPlayer::StopTrack(themeId_, player ? player->fadeOutDuration : 0.0f);
    }
    themeId_ = -1;
}

void BossThemeOverlay::OnBossDeath() { StopTheme(); }
void BossThemeOverlay::OnLevelConcluded() { StopTheme(); }

ENGINE_REGISTER(BossThemeOverlay) {
    using T = BossThemeOverlay;
    type.Name("BossThemeOverlay")
        .Base<engine::Component>()
        .Field("trackPlayer", &T::trackPlayer, "the overlay TrackPlayer of the theme; the boss's own when empty")
        .Field("healthy", &T::healthy, "the boss's health; the boss's own when empty")
        .Method("StopTheme", &T::StopTheme);
}
