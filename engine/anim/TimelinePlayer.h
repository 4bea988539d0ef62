#pragma once
// Timeline assets and the component that plays them (the hero's intro cut-scene). The asset
// is data in the resource store:
//   Cinematics/Intro.asset.json: {"type": "Engine.Timeline", "duration": 3.5, "loop": false}
// and the player on a scene object plays it on awake or when told, advancing in Update by game
// time (or real time), and raises `stopped` when it ends or is stopped, as level code waits for.

#include "engine/anim/Timeline.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/data/Asset.h"

namespace engine {

// The authored timeline; its name (the file stem) tells the presenter which tracks to show.
class TimelineData : public Asset {
public:
    float duration = 0;  // seconds
    bool loop = false;

    TimelineAsset Get() const { return TimelineAsset{Name(), duration, loop}; }
};

class TimelinePlayer : public Component {
public:
    Handle<TimelineData> timeline;
    bool playOnAwake = true;
    bool unscaledTime = false;  // advance by real time

    Event<> played;   // Play started it
    Event<> stopped;  // it reached its end or Stop was called while it played

    // Starts (or resumes) playing; does nothing while playing.
    void Play();
    // Stops and rewinds to 0; raises `stopped` when it was playing.
    void Stop();
    void Pause() { player_.Pause(); }
    void Resume() { Play(); }
    // Plays another timeline from its start.
    void SetTimeline(TimelineData* data);

    bool IsPlaying() const { return player_.IsPlaying(); }
    float Duration() const { return player_.Duration(); }
    float Time() const { return player_.Time(); }
    void SetTime(float t) { player_.SetTime(t); }

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    Timeline player_;
};

}  // namespace engine
