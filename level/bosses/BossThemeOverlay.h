#pragma once
// BossThemeOverlay: a wave-level boss's theme. When the boss enters the fight (its object is
// enabled, as the director takes it from its pool) its TrackPlayer lays the theme over the level's
// battle loop as the music player's overlay; the boss's death, the run's conclusion and the boss
// leaving the scene (released to its pool, the scene unloading) stop it, and the battle loop comes
// back. Only the theme this boss started is stopped: a second boss's theme that replaced it plays on.
// Timed levels do not use it: their level music follows the timed director's boss events.

#include "combat/health/Healthy.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "kit/audio/MusicPlayer.h"

class BossThemeOverlay : public engine::Component {
public:
    // The player of the theme (an overlay TrackPlayer that does not play on start); the boss's own
    // when left empty.
    engine::Handle<NorvoKit::TrackPlayer> trackPlayer;
    // The boss's health; the boss's own when left empty.
    engine::Handle<NorvoKit::Healthy> healthy;

    void OnEnable() override;
    void OnDisable() override;

    // Stops this boss's theme if it still plays.
    void StopTheme();
    void OnBossDeath();
    void OnLevelConcluded();

    // True while the theme this boss started is the music player's overlay.
    bool IsThemePlaying() const;

private:
    engine::ListenerId deathListener_ = 0, concludedListener_ = 0;
    engine::Handle<NorvoKit::Healthy> listenedHealth_;
    int themeId_ = -1;
};
