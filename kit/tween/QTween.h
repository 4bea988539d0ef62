#pragma once
// QTween: one reusable animation of a value from a start to a target over a duration, shaped by
// an easing, after an optional delay, on the scaled game clock or on real time. A tween does not
// run by itself: Play hands it to its player (a QTweenPlayer component, by default the
// process-wide host of QTweener), which steps it once a frame after the scene's Updates; the run
// ends silently when the host is disabled or destroyed. Callers keep one tween per animated
// property (usually as a member) and replay it for every new animation; replaying stops the
// earlier run. Steps report through onUpdated, the end through onCompleted, every Stop through
// onStopped; onActualStart marks the end of the delay, when the animation itself begins. When
// the tween drives a scene object (`target`, set by the factories) and that object is destroyed,
// the run stops at its next step without completing, so nothing writes to a dead transform or
// image.
//
// Cost: a running tween is one slot in its host's list; a step is a clock read, one easing, one
// virtual Scrub and its listeners. Nothing is allocated per run.

#include <cstdint>

#include "engine/core/Object.h"
#include "kit/tween/MotionEquations.h"
#include "kit/tween/TweenEvent.h"

namespace NorvoKit::QTweeners {

class QTweenPlayer;

class QTween {
public:
    QTween();
    virtual ~QTween();
    QTween(const QTween&) = delete;
    QTween& operator=(const QTween&) = delete;

    // Starts a run on `player` when it is active in the scene; otherwise nothing happens.
    void Play();
    // Ends the run (no completion, no further steps) and raises onStopped, running or not.
    void Stop();
    // Removes every listener from the four events.
    void ResetEvents();

    TweenEvent<>& OnActualStart() { return onActualStart; }
    TweenEvent<>& OnUpdated() { return onUpdated; }
    TweenEvent<>& OnCompleted() { return onCompleted; }
    TweenEvent<>& OnTerminated() { return onStopped; }
    QTweenPlayer* Player() const;
    void SetPlayer(QTweenPlayer* host);
    QTweenPlayer* PreviousPlayer() const;
    void SetPreviousPlayer(QTweenPlayer* host);
    // True from Play until completion or Stop (it stays set when the host dropped the run).
    bool IsPlaying() const { return isPlaying; }
    // The scene object this tween writes to; once it is destroyed the run stops.
    void SetTarget(const engine::Object* object) {
        target = engine::Handle<engine::Object>(object);
        hasTarget = true;
    }

    // Pool bookkeeping of the tweens factories lend (QTweener).
    void SetReleaser(void (*release)(QTween*)) { release_ = release; }
    void SetInPool(bool inPool) { inPool_ = inPool; }
    bool IsLent() const { return release_ != nullptr && !inPool_; }

    float duration = 0;        // seconds of the run
    float delay = 0;           // seconds before the run
    bool useUnscaledTime = false;  // delay and run on real time instead of the game clock
    EasingType easingType{MotionType::Linear, EasingEquationsParameters()};

protected:
    // Applies eased progress t (not clamped: back and elastic curves leave [0, 1]).
    virtual void Scrub(float t) { (void)t; }

    engine::Handle<QTweenPlayer> player;
    engine::Handle<QTweenPlayer> previousPlayer;
    engine::Handle<engine::Object> target;
    bool hasTarget = false;  // a target was given (a null handle then means it is gone)

    TweenEvent<> onActualStart;
    TweenEvent<> onUpdated;
    TweenEvent<> onCompleted;
    TweenEvent<> onStopped;
    bool isPlaying = false;

private:
    friend class QTweenPlayer;
    friend class QTweener;
    enum class Phase : uint8_t { Idle, Delaying, Running };

    double Now() const;
    void BeginRun(double now);
    // One frame of the run; false when the run has ended.
    void Step(double now);
    void Finish();
    bool TargetGone() const { return hasTarget && !target.Get(); }
    // Leaves the host's list (no event).
    void Unlink();
    // Pooled tweens go back to their pool once their run is over.
    void ReleaseIfPooled();

    Phase phase_ = Phase::Idle;
    double delayUntil_ = 0;
    double startTime_ = 0;
    double lastSample_ = 0;
    double endTime_ = 0;
    int64_t linkedFrame_ = -1;  // the frame Play ran its first step in
    QTweenPlayer* host_ = nullptr;  // valid while linked: the host unlinks every tween it drops
    int32_t slot_ = -1;
    uint32_t run_ = 0;  // counts Play and Stop, so a listener's replay is noticed
    void (*release_)(QTween*) = nullptr;  // set for tweens lent by a factory's pool
    bool inPool_ = false;
};

// The typed tweens' chaining setters, returning the typed tween.
template <class Derived>
class QTweenOf : public QTween {
public:
    Derived* SetDelay(float value) { delay = value; return Self(); }
    Derived* SetEasingType(EasingType value) { easingType = std::move(value); return Self(); }
    Derived* SetEasingType(MotionType value) { easingType.Easing = value; return Self(); }
    Derived* SetUnscaledTimeUsage(bool value) { useUnscaledTime = value; return Self(); }
    Derived* SetOnActualStart(std::function<void()> f) { onActualStart.AddListener(std::move(f)); return Self(); }
    Derived* SetOnUpdated(std::function<void()> f) { onUpdated.AddListener(std::move(f)); return Self(); }
    Derived* SetOnCompleted(std::function<void()> f) { onCompleted.AddListener(std::move(f)); return Self(); }
    Derived* SetOnTerminated(std::function<void()> f) { onStopped.AddListener(std::move(f)); return Self(); }

protected:
    void SetUp(float runDuration, QTweenPlayer* host) {
        duration = runDuration;
        SetPlayer(host);
        ResetEvents();
        target.Reset();
        hasTarget = false;
    }

private:
    Derived* Self() { return static_cast<Derived*>(this); }
};

}  // namespace NorvoKit::QTweeners
