/*
 * Wraps a Timeline as a component, feeding it frame time and turning its state changes into
 * events. The stopped event has two sources, the ended handler installed in Awake and an explicit
 * Stop, and each raises it once per run.
 */
#include "engine/anim/TimelinePlayer.h"

#include "engine/data/Registry.h"
#include "engine/time/Time.h"

namespace engine {

void TimelinePlayer::Awake() {
    // Get returns a copy, so later edits to the asset's fields do not reach the player until the
    // timeline is set again.
    if (TimelineData* d = timeline.Get()) player_.SetAsset(d->Get());
    player_.SetEndedHandler([this] { stopped.Invoke(); });
}

void TimelinePlayer::OnEnable() {
    // Every enable comes through here, so enabling again after a pause resumes the timeline.
    if (playOnAwake) Play();
}

void TimelinePlayer::SetTimeline(TimelineData* data) {
    bool wasPlaying = IsPlaying();
    timeline = Handle<TimelineData>(data);
    // Stops the inner player directly, so swapping timelines does not raise stopped, though Play
    // below raises played again.
    player_.Stop();
    player_.SetAsset(data ? data->Get() : TimelineAsset{});
    if (wasPlaying) Play();
}

void TimelinePlayer::Play() {
    if (IsPlaying()) return;
    player_.Play();
    played.Invoke();
}

void TimelinePlayer::Stop() {
    // Must be read first, because stopping clears the flag.
    bool wasPlaying = IsPlaying();
    player_.Stop();
    if (wasPlaying) stopped.Invoke();
}

void TimelinePlayer::Update() {
    if (!IsPlaying()) return;
    player_.Update(unscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
}

}  // namespace engine

ENGINE_REGISTER(engine::TimelineData) {
    type.Name("Engine.Timeline")
        .Base<engine::Asset>()
        .Field("duration", &engine::TimelineData::duration, "seconds")
        .Field("loop", &engine::TimelineData::loop);
}

ENGINE_REGISTER(engine::TimelinePlayer) {
    type.Name("Engine.TimelinePlayer")
        .Base<engine::Component>()
        .Field("timeline", &engine::TimelinePlayer::timeline, "timeline asset path")
        .Field("playOnAwake", &engine::TimelinePlayer::playOnAwake)
        .Field("unscaledTime", &engine::TimelinePlayer::unscaledTime)
        .Event("played", &engine::TimelinePlayer::played)
        .Event("stopped", &engine::TimelinePlayer::stopped)
        .Method("Play", &engine::TimelinePlayer::Play)
        .Method("Stop", &engine::TimelinePlayer::Stop)
        .Method("Pause", &engine::TimelinePlayer::Pause);
}
