#pragma once
// Timeline: a cut-scene asset (the hero's intro) played by a director. The game needs only its
// duration, play and stop, whether it is playing and a notification when it ends; the tracks
// themselves are drawn by the presenter from the asset's name.

#include <functional>
#include <string>

namespace engine {

// The authored asset: a name the presenter knows and a length in seconds.
struct TimelineAsset {
    std::string name;
    float duration = 0;  // seconds
    bool loop = false;   // loops start again instead of ending
};

// Plays one TimelineAsset. Time runs only through Update, so the caller decides whether game or
// real time drives it.
class Timeline {
public:
    Timeline() = default;
    explicit Timeline(TimelineAsset asset) : asset_(std::move(asset)) {}

    void SetAsset(TimelineAsset asset);
    const TimelineAsset& Asset() const { return asset_; }
    float Duration() const { return asset_.duration; }

    // Starts from the current time (0 after Stop or an end); playing again does nothing.
    void Play();
    // Stops and rewinds to 0 without the ended notification.
    void Stop();
    // Halts without rewinding; Play resumes.
    void Pause() { playing_ = false; }
    // Advances by dt seconds. Reaching the duration (at once for a duration of 0) stops the
    // timeline, rewinds it and calls the ended handler once; a looping asset wraps instead.
    void Update(float dt);

    bool IsPlaying() const { return playing_; }
    float Time() const { return time_; }
    // Jumps to t seconds, clamped to [0, duration].
    void SetTime(float t);

    void SetEndedHandler(std::function<void()> handler) { ended_ = std::move(handler); }

private:
    TimelineAsset asset_;
    float time_ = 0;
    bool playing_ = false;
    std::function<void()> ended_;
};

}  // namespace engine
