/*
 * Maps level events to two music layers: the light theme on the main track and the heavy loop on
 * the overlay. Start subscribes and begins the light theme, whose routine plays the intro, waits
 * out its length and starts the loop. Boss events touch only the overlay, while death and
 * conclusion stop both layers and the waiting routine. OnDisable undoes the subscriptions that
 * Start made.
 */
#include "kit/audio/game/LevelMusicManager.h"

#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "kit/audio/KitAudio.h"
#include "kit/audio/MusicPlayer.h"
#include "level/run/LevelManager.h"

using NorvoKit::MusicPlayer;

void LevelMusicManager::Start() {
    enemiesManager = TimedEnemiesManager::Instance;
    playerHealthy = LevelManager::playerHealthy;
    TimedEnemiesManager* director = enemiesManager.Get();
    // Returns before any listener is added, so listening_ stays false and OnDisable has nothing to
    // undo.
    if (!director) {
        engine::Log::Warning("LevelMusicManager: the scene has no timed director; the level music stays off.");
        return;
    }
    concludedListener_ = LevelManager::OnLevelConcluded.AddListener(this, &LevelMusicManager::OnLevelConculuded);
    spawnListener_ = director->OnBossSpawned.AddListener(this, &LevelMusicManager::OnBossSpawn);
    deathListener_ = director->OnBossDeath.AddListener(this, &LevelMusicManager::OnBossDeath);
    if (NorvoKit::Healthy* hero = playerHealthy.Get()) {
        heroDeathListener_ = hero->OnDeath.AddListener(this, &LevelMusicManager::OnPlayerDeath);
        heroReviveListener_ = hero->OnRevive.AddListener(this, &LevelMusicManager::OnPlayerRevive);
    }
    listening_ = true;
    PlayLight();
}

void LevelMusicManager::OnDisable() {
    if (!listening_) return;
    listening_ = false;
    LevelManager::OnLevelConcluded.RemoveListener(concludedListener_);
    // The director and the hero may be destroyed before this component, so their handles are
    // resolved again before use.
    if (TimedEnemiesManager* director = enemiesManager.Get()) {
        director->OnBossSpawned.RemoveListener(spawnListener_);
        director->OnBossDeath.RemoveListener(deathListener_);
    }
    if (NorvoKit::Healthy* hero = playerHealthy.Get()) {
        hero->OnDeath.RemoveListener(heroDeathListener_);
        hero->OnRevive.RemoveListener(heroReviveListener_);
    }
}

void LevelMusicManager::CancelLight() {
    if (lightRoutine_.IsValid()) StopRoutine(lightRoutine_);
    // Clearing the handle makes IsLightPending false and keeps a later cancel from stopping the
    // same routine again.
    lightRoutine_ = {};
}

void LevelMusicManager::PlayLight() {
    CancelLight();
    lightRoutine_ = StartRoutine(LightTheme());
}

engine::Routine LevelMusicManager::LightTheme() {
    MusicPlayer::Play(introLightClip, 1, fadeInDuration, fadeOutDuration, false, true);
    NorvoKit::KitAudio* audio = NorvoKit::KitAudio::Current();
    // Without an audio service the length counts as 0, so the loop follows the intro without a
    // real wait.
    const double length = audio ? audio->Length(introLightClip) : 0;
    co_await engine::WaitForSecondsRealtime(static_cast<float>(length));
    // The wait is over, so the handle is cleared before the loop starts; a later cancel then finds
    // nothing pending.
    lightRoutine_ = {};
    MusicPlayer::Play(lightLoopClip, 1, 0, fadeOutDuration, false, true);
}

void LevelMusicManager::PlayHeavy() { MusicPlayer::PlayOverlay(heavyLoopClip, 1, fadeInDuration, fadeOutDuration, true, true); }
void LevelMusicManager::StopHeavy(float fadeOut) { MusicPlayer::StopOverlay(fadeOut); }
void LevelMusicManager::StopLight(float fadeOut) { MusicPlayer::Stop(fadeOut); }

void LevelMusicManager::StopBoth() {
    // The routine has to be stopped along with the tracks. With a 12 second intro and a death at 5
    // seconds, it would otherwise start the loop 7 seconds later.
    CancelLight();
    StopHeavy(kStopFade);
    StopLight(kStopFade);
}

void LevelMusicManager::StopAllMusic() { StopBoth(); }
void LevelMusicManager::OnPlayerDeath() { StopBoth(); }
void LevelMusicManager::OnLevelConculuded() { StopBoth(); }
void LevelMusicManager::OnBossSpawn(Enemy*, int) { PlayHeavy(); }
void LevelMusicManager::OnBossDeath(Enemy*, int) { StopHeavy(fadeOutDuration); }

void LevelMusicManager::OnPlayerRevive() {
    TimedEnemiesManager* director = enemiesManager.Get();
    // The boss that was alive at the hero's death has already raised its spawn event, so the
    // director is asked directly whether the heavy loop is due again.
    if (director && director->activeBoss) {
        PlayHeavy();
        // Under the overlay the light theme starts silent and comes back when the boss dies.
        PlayLight();
        return;
    }
    PlayLight();
}

ENGINE_REGISTER(LevelMusicManager) {
    using T = LevelMusicManager;
    type.Name("LevelMusicManager")
        .Base<engine::Component>()
        .Field("fadeInDuration", &T::fadeInDuration, "fade-in of the intro and of the heavy loop")
        .Field("fadeOutDuration", &T::fadeOutDuration, "fade-out of a replaced track and of the heavy loop at a boss's death")
        .Field("stopFadeOutDuration", &T::stopFadeOutDuration, "not read: the stops fade over 0.25 s")
        .Field("volumeDecreaseAmount", &T::volumeDecreaseAmount, "not read")
        .Field("introLightClip", &T::introLightClip)
        .Field("lightLoopClip", &T::lightLoopClip)
        .Field("heavyLoopClip", &T::heavyLoopClip, "the boss loop")
        .Method("PlayLight", &T::PlayLight)
        .Method("PlayHeavy", &T::PlayHeavy)
        .Method("StopHeavy", &T::StopHeavy)
        .Method("StopLight", &T::StopLight)
        .Method("StopAllMusic", &T::StopAllMusic);
}
