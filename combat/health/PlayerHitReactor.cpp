/*
 * Turns one health event into up to four reactions, each behind its own switch and independent of
 * the others. Start finds the hero's health through the level manager and subscribes, OnPlayerHit
 * fans the hit out, and OnDisable unsubscribes through the same stored handle. Two things carry
 * over from hit to hit: the flash routine, which a new hit replaces, and the id of the last hit
 * cry, which holds back the next one.
 */
#include "combat/health/PlayerHitReactor.h"

#include "combat/hero/PlayableCharactersContainer.h"
#include "engine/audio/Haptics.h"
#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "kit/audio/SFXPlayer.h"
#include "kit/core/CompactRoutines.h"
#include "level/run/CameraShaker.h"
#include "level/run/LevelManager.h"

void PlayerHitReactor::Awake() {
    if (engine::Transform* canvas = canvasTransform.Get()) canvas->SetParent(nullptr, true);
}

void PlayerHitReactor::Start() {
    playerHealthy = engine::Handle<NorvoKit::Healthy>(LevelManager::PlayerHealthy());
    if (NorvoKit::Healthy* h = playerHealthy.Get()) h->OnHit.AddListener(this, &PlayerHitReactor::OnPlayerHit);
}

void PlayerHitReactor::OnDisable() {
    if (NorvoKit::Healthy* h = playerHealthy.Get()) h->OnHit.RemoveListener(this, &PlayerHitReactor::OnPlayerHit);
}

void PlayerHitReactor::OnPlayerHit(float damage) {
    // Camera shake ignores the damage; of the four reactions only the vibration scales with it.
    if (enableCamShake)
        if (CameraShaker* shaker = LevelManager::CameraShaker())
            shaker->ShakeCam(camShakeDuration, camShakeAmp, canShakeFrequency);
    if (enableBloodFrame) FlashBloodFrame();
    if (enableMoan) Cry();
    if (enableHapticFeedback && engine::Haptics::IsSupported()) PlayHaptics(damage);
}

void PlayerHitReactor::FlashBloodFrame() {
    // The old routine must stop first, or its Hide would cut the new flash short: at 0.2 seconds,
    // a hit 0.15 seconds into a flash would lose its frame after 0.05.
    if (flashingEnum.IsValid()) StopRoutine(flashingEnum);
    engine::Handle<engine::UIElement> blood = bloodUIE;
    // Nothing is needed per step, so that callback is empty; the first lambda shows the frame at
    // the start and the second hides it at the end. Both hold a handle and do nothing if the
    // element is gone.
    flashingEnum = NorvoKit::CompactRoutines::StartCompactRoutine(
        this, 0, flashDuration, {},
        [blood] {
            if (engine::UIElement* e = blood.Get()) e->Show();
        },
        [blood] {
            if (engine::UIElement* e = blood.Get()) e->Hide();
        });
}

void PlayerHitReactor::Cry() {
    const PlayableCharactersContainer* roster = playerCharactersContainer.Get();
    const PlayableCharacter* hero = roster ? roster->GetSelectedCharacter() : nullptr;
    const NorvoKit::Healthy* health = playerHealthy.Get();
    if (!hero || !health) return;
    // Relies on the health being lowered before OnHit is raised, so the killing hit already reads
    // 0 here and falls through to the death cry, which does not wait for a hit cry still sounding.
    if (health->GetCurHealthNormalized() != 0) {
        // One cry at a time: a hit while the last cry sounds stays silent.
        if (NorvoKit::SFXPlayer::IsPlaying(hitSFXID)) return;
        const NorvoKit::SFXClip* cry = hero->GetRandomHitSFX();
        // The id changes only when a clip really plays; a character without hit sounds leaves the
        // old id in place.
        if (cry && cry->GetClip().IsSet()) hitSFXID = NorvoKit::SFXPlayer::Play(*cry);
        return;
    }
    // The killing hit.
    if (hero->GetDeathSFX().GetClip().IsSet()) NorvoKit::SFXPlayer::Play(hero->GetDeathSFX());
}

float PlayerHitReactor::EmphasisShare(float damage) const { return emphasisDamageRange.GetNormalizedValue(damage); }

void PlayerHitReactor::PlayHaptics(float damage) {
    // One share drives both ranges, so amplitude and frequency move together. For a damage range
    // of 10 to 30, a hit of 5 gives 0 and a hit of 40 gives 1.
    const float t = EmphasisShare(damage);
    engine::Haptics::Emphasis(emphasisAmplitudeRange.Evaluate(t), emphasisFrequencyRange.Evaluate(t));
}

ENGINE_REGISTER(PlayerHitReactor) {
    using T = PlayerHitReactor;
    type.Name("PlayerHitReactor")
        .Base<engine::Component>()
        .Field("enableBloodFrame", &T::enableBloodFrame, "flash the blood frame")
        .Field("flashDuration", &T::flashDuration, "seconds the blood frame shows")
        .Field("enableCamShake", &T::enableCamShake, "shake the camera")
        .Field("camShakeDuration", &T::camShakeDuration, "shake seconds")
        .Field("camShakeAmp", &T::camShakeAmp, "shake amplitude")
        .Field("canShakeFrequency", &T::canShakeFrequency, "shake frequency")
        .Field("enableMoan", &T::enableMoan, "play the hero's hit and death cries")
        .Field("enableHapticFeedback", &T::enableHapticFeedback, "pulse the vibration")
        .Field("emphasisDamageRange", &T::emphasisDamageRange, "damage mapped onto the pulse")
        .Field("emphasisAmplitudeRange", &T::emphasisAmplitudeRange, "pulse amplitude, low to high")
        .Field("emphasisFrequencyRange", &T::emphasisFrequencyRange, "pulse frequency, low to high")
        .Field("playerCharactersContainer", &T::playerCharactersContainer, "the hero roster (its selected hero cries)")
        .Field("canvasTransform", &T::canvasTransform, "the blood frame's overlay canvas")
        .Field("bloodUIE", &T::bloodUIE, "the blood frame");
}
