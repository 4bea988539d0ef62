#pragma once
// LevelMusicManager: the music of a timed-survival level. A light theme (an intro, then its loop)
// is the music player's main track; while a boss is alive a heavy loop plays over it as the
// overlay; the hero's death and the run's conclusion silence both. It follows the hero's health,
// the timed director's boss events and the level hub's concluded event.
//
// The light theme's pending switch from intro to loop belongs to the latest start: a new start
// replaces it and every stop cancels it, so the loop never starts over a death or an end screen.
// A revive with a boss alive plays the heavy loop and starts the light theme silenced under it, so
// the level has its music back when that boss dies. In a scene without a timed director it logs
// one warning and plays nothing. Lives in kit/audio/game/ because it reads game classes.

#include "combat/health/Healthy.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "kit/audio/AudioClip.h"
#include "level/modes/TimedEnemiesManager.h"

class LevelMusicManager : public engine::Component {
public:
    // The fade of every stop.
    static constexpr float kStopFade = 0.25f;

    float fadeInDuration = 0.25f;
    float fadeOutDuration = 0.25f;
    float stopFadeOutDuration = 0.25f;  // not read: the stops use kStopFade
    float volumeDecreaseAmount = 0.25f;  // not read
    NorvoKit::AudioClip introLightClip;
    NorvoKit::AudioClip lightLoopClip;
    NorvoKit::AudioClip heavyLoopClip;
    engine::Handle<NorvoKit::Healthy> playerHealthy;
    engine::Handle<TimedEnemiesManager> enemiesManager;

    void Start() override;
    void OnDisable() override;

    // Intro, then the loop, as the main track (replacing a pending start).
    void PlayLight();
    void PlayHeavy();
    void StopHeavy(float fadeOut);
    void StopLight(float fadeOut);
    void StopAllMusic();

    void OnPlayerDeath();
    void OnPlayerRevive();
    void OnBossSpawn(Enemy* boss, int bossIndex);
    void OnBossDeath(Enemy* boss, int bossIndex);
    void OnLevelConculuded();

    // True while the intro waits to hand over to the loop.
    bool IsLightPending() const { return lightRoutine_.IsValid(); }

private:
    engine::Routine LightTheme();
    void CancelLight();
    void StopBoth();
    engine::RoutineHandle lightRoutine_;
    engine::ListenerId concludedListener_ = 0, spawnListener_ = 0, deathListener_ = 0, heroDeathListener_ = 0,
                       heroReviveListener_ = 0;
    bool listening_ = false;
};
