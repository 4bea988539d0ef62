/*
 * Runs an endless loop of meteor falls as a single routine that lives while the component is
 * enabled. Awake records the start place and finds the camera shaker, OnEnable starts the loop and
 * OnDisable stops it. Every fall goes through the same steps: reset, flight, impact, one frame's
 * pause.
 */
#include "meta/home/MeteorHomeScreenAnimation.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/time/Time.h"

void MeteorHomeScreenAnimation::Awake() {
    // Read once, before the loop moves the meteor; read later, it could be a point in mid-flight
    // or the last impact.
    if (engine::Transform* m = meteor.Get()) startPos = m->Position();
    if (engine::World* world = engine::World::Current())
        if (CameraShaker* shaker = world->FindObjectOfType<CameraShaker>(true)) cameraShaker = engine::Handle<CameraShaker>(shaker);
}

void MeteorHomeScreenAnimation::OnEnable() { PlayMeteorRush(); }

void MeteorHomeScreenAnimation::OnDisable() {
    if (meteorRushEnumerator.IsValid()) StopRoutine(meteorRushEnumerator);
    meteorRushEnumerator = {};
}

void MeteorHomeScreenAnimation::PlayMeteorRush() {
    // Stops a running loop first, since two loops would move the same meteor and trail against
    // each other.
    if (meteorRushEnumerator.IsValid()) StopRoutine(meteorRushEnumerator);
    meteorRushEnumerator = StartRoutine(MeteorRush());
}

engine::Routine MeteorHomeScreenAnimation::MeteorRush() {
    while (true) {
        engine::Transform* m = meteor.Get();
        // Ends the routine for good, not just this fall; PlayMeteorRush has to be called again
        // once a meteor and impact points exist.
        if (!m || hitTransforms.empty()) co_return;
        // Placed before it is activated, so the meteor does not reappear at the last impact point.
        m->SetPosition(startPos);
        m->GetGameObject()->SetActive(true);
        if (engine::ParticleSystem* trail = trailVFX.Get()) {
            trail->GetTransform()->SetPosition(startPos);
            trail->Play();
        }
        const int pick = engine::Random::Range(0, static_cast<int>(hitTransforms.size()));
        const engine::Transform* hit = hitTransforms[pick].Get();
        // An impact point whose object is gone makes the meteor fall on the spot, at its start
        // place.
        const engine::Vector3 end = hit ? hit->Position() : startPos;
        // The step runs after the wait, so it adds the new frame's delta. With 1.5 s, an elapsed
        // 0.6 gives t = 0.4; a duration of 0 skips the flight.
        for (float elapsed = 0; elapsed < meteorDuration; elapsed += engine::Time::DeltaTime()) {
            const float t = meteorDuration > 0 ? std::clamp(elapsed / meteorDuration, 0.0f, 1.0f) : 1.0f;
            const engine::Vector3 at = engine::Vector3::Lerp(startPos, end, t);
            // The handle is resolved again each frame, because the object may have been destroyed
            // while the routine was suspended.
            if (engine::Transform* mm = meteor.Get()) mm->SetPosition(at);
            if (engine::ParticleSystem* trail = trailVFX.Get()) trail->GetTransform()->SetPosition(at);
            co_await engine::NextFrame{};
        }
        if (engine::Transform* mm = meteor.Get()) {
            // The flight loop ends before t reaches 1, so the exact impact point is set here.
            mm->SetPosition(end);
            mm->GetGameObject()->SetActive(false);
        }
        if (engine::ParticleSystem* trail = trailVFX.Get()) {
            trail->GetTransform()->SetPosition(end);
            trail->Stop();
        }
        if (engine::ParticleSystem* burst = hitVFX.Get()) {
            burst->GetTransform()->SetPosition(end);
            burst->Play();
        }
        if (shakeCam)
            if (CameraShaker* shaker = cameraShaker.Get()) shaker->ShakeCam(shakeStrength.GetRandomValue());
        ++fallsCount;
        // The next meteor falls in the next frame (a zero-length fall would otherwise spin here).
        co_await engine::NextFrame{};
    }
}

ENGINE_REGISTER(MeteorHomeScreenAnimation) {
    using T = MeteorHomeScreenAnimation;
    type.Name("MeteorHomeScreenAnimation")
        .Base<engine::Component>()
        .Field("hitTransforms", &T::hitTransforms, "the impact points, one drawn at random per fall")
        .Field("meteor", &T::meteor, "the falling meteor; its place at creation is where every fall starts")
        .Field("hitVFX", &T::hitVFX, "the burst at the impact")
        .Field("trailVFX", &T::trailVFX, "the trail following the meteor")
        .Field("meteorDuration", &T::meteorDuration, "game seconds of a fall")
        .Field("shakeCam", &T::shakeCam, "shake the camera at each impact")
        .Field("shakeStrength", &T::shakeStrength, "seconds of the shake, drawn in this range")
        .Method("PlayMeteorRush", &T::PlayMeteorRush);
}
