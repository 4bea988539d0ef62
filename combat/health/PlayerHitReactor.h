#pragma once
// PlayerHitReactor: what the player feels when the hero is hit. Every hit shakes the camera,
// flashes a red blood frame over the screen (a new hit restarts the flash), lets the selected hero
// cry out (a new cry only once the last one has ended; the killing hit plays the death cry
// instead) and pulses the phone's vibration, stronger for heavier hits across a damage range set
// in data. It listens to the hero's health from its first frame; once disabled it stays deaf,
// also after a re-enable.

#include "combat/health/Healthy.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/Ranges.h"

class PlayableCharactersContainer;

class PlayerHitReactor : public engine::Component {
public:
    bool enableBloodFrame = true;
    // Seconds of game time the blood frame shows.
    float flashDuration = 0.2f;
    bool enableCamShake = true;
    float camShakeDuration = 0.15f;
    float camShakeAmp = 0.5f;
    float canShakeFrequency = 0.5f;
    // Play the hero's hit and death cries.
    bool enableMoan = true;
    bool enableHapticFeedback = false;
    // Damage mapped onto the pulse: its low end gives the low pulse, its high end the strong one.
    NorvoKit::FloatRange emphasisDamageRange;
    NorvoKit::FloatRange emphasisAmplitudeRange;
    NorvoKit::FloatRange emphasisFrequencyRange;
    // The hero roster: the selected hero's cries are played.
    engine::Handle<PlayableCharactersContainer> playerCharactersContainer;
    // The overlay canvas of the blood frame; detached at creation so it stays put on screen.
    engine::Handle<engine::Transform> canvasTransform;
    engine::Handle<engine::UIElement> bloodUIE;

    // Run-time state. The id of the last cry; -1 (no sound has it) until one plays.
    int hitSFXID = -1;
    engine::Handle<NorvoKit::Healthy> playerHealthy;
    engine::RoutineHandle flashingEnum;

    void Awake() override;
    void Start() override;
    void OnDisable() override;

    // The pulse strength share for a hit of `damage`: 0 at or below the range's low end (and for
    // an empty range), 1 at or above its high end.
    float EmphasisShare(float damage) const;

private:
    void OnPlayerHit(float damage);
    void FlashBloodFrame();
    void Cry();
    void PlayHaptics(float damage);
};
