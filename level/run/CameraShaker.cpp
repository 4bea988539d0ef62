/*
 * Drives the noise gains of the virtual camera on the same object. Awake adds the noise profile
 * and sets the gains to zero; ShakeCam raises them and starts a routine that waits and lowers them
 * again. The shakeRoutine handle tells the methods whether a shake is running.
 */
#include "level/run/CameraShaker.h"

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"

void CameraShaker::Awake() {
    virtualCamera = engine::Handle<engine::VirtualCamera>(GetComponent<engine::VirtualCamera>());
    engine::VirtualCamera* cam = virtualCamera.Get();
    if (!cam) return;
    cam->AddNoise(noiseSettings ? noiseSettings->profile : engine::NoiseProfile{});
    SetGains(0, 0);
}

void CameraShaker::OnDisable() {
    shakeRoutine = {};
    SetGains(0, 0);
}

void CameraShaker::SetGains(float amplitude, float frequency) {
    if (engine::VirtualCamera* cam = virtualCamera.Get()) cam->SetNoiseGains(amplitude, frequency);
}

void CameraShaker::ShakeCam(float duration) { ShakeCam(duration, defaultAmplitudeGain, defaultFrequencyGain); }

void CameraShaker::ShakeCam(float duration, float targetAmplitude, float targetFrequency) {
    if (!GetGameObject()->ActiveInHierarchy()) return;
    // The old routine must go first, or it would zero the new gains at its own end: a 1 s shake
    // replaced after 0.8 s would cut its successor off 0.2 s later.
    if (shakeRoutine.IsValid()) StopRoutine(shakeRoutine);
    SetGains(targetAmplitude, targetFrequency);
    shakeRoutine = StartRoutine(Shake(duration));
}

engine::Routine CameraShaker::Shake(float duration) {
    co_await engine::WaitForSeconds(duration);
    SetGains(0, 0);
    shakeRoutine = {};
}

ENGINE_REGISTER(CameraShaker) {
    using T = CameraShaker;
    type.Name("CameraShaker")
        .Base<engine::Component>()
        .Field("noiseSettings", &T::noiseSettings, "the noise profile used for shakes")
        .Field("defaultAmplitudeGain", &T::defaultAmplitudeGain)
        .Field("defaultFrequencyGain", &T::defaultFrequencyGain)
        .Method("ShakeCam", static_cast<void (T::*)(float)>(&T::ShakeCam));
}
