/*
 * Drives tweens through a list kept by their player. Play links the tween and runs its first step
 * at once when there is no delay; after that the player's Update calls Step, which waits, scrubs
 * or finishes according to the phase. Tween and player point at each other while linked, so both
 * sides must be cleared together, and either destructor does so.
 */
#include "kit/tween/QTween.h"

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/time/Time.h"
#include "kit/tween/QTweenPlayer.h"

namespace NorvoKit::QTweeners {

QTween::QTween() = default;

QTween::~QTween() { Unlink(); }

QTweenPlayer* QTween::Player() const { return player.Get(); }
void QTween::SetPlayer(QTweenPlayer* host) { player = engine::Handle<QTweenPlayer>(host); }
QTweenPlayer* QTween::PreviousPlayer() const { return previousPlayer.Get(); }
void QTween::SetPreviousPlayer(QTweenPlayer* host) { previousPlayer = engine::Handle<QTweenPlayer>(host); }

double QTween::Now() const { return useUnscaledTime ? engine::Time::RealtimeAsDouble() : engine::Time::TimeAsDouble(); }

void QTween::Play() {
    QTweenPlayer* host = player.Get();
    // Checked before Unlink, so a Play refused here leaves an earlier run going.
    if (!host || !host->IsActiveAndEnabled()) return;
    Unlink();  // a second Play replaces the earlier run rather than running beside it
    ++run_;
    previousPlayer = player;
    host->Link(this);
    // Update skips a tween linked in the current frame, which would otherwise be stepped twice.
    linkedFrame_ = engine::Time::FrameCount();
    isPlaying = true;
    const double now = Now();
    if (delay > 0.001f) {
        phase_ = Phase::Delaying;
        delayUntil_ = now + delay;
        return;
    }
    BeginRun(now);
}

void QTween::BeginRun(double now) {
    // The delay is over: the animation itself begins now.
    const uint32_t run = run_;
    // The listener may call Stop or Play, and both change run_. The copy taken above reveals that,
    // so this stale call doesn't start a second animation.
    onActualStart.Invoke();
    if (run != run_ || !host_) return;  // a listener stopped or replayed it
    // Finishing directly avoids dividing by a near-zero duration; without a delay, onCompleted is
    // then raised inside Play.
    if (duration <= 0.001f) {
        Finish();
        return;
    }
    // Counted from this frame rather than from delayUntil_, so a late frame doesn't cut off the
    // start of the animation.
    startTime_ = now;
    lastSample_ = now;
    endTime_ = now + duration;
    phase_ = Phase::Running;
    Step(now);
}

void QTween::Step(double now) {
    if (TargetGone()) {
        Stop();
        return;
    }
    if (phase_ == Phase::Delaying) {
        if (now >= delayUntil_) BeginRun(now);
        return;
    }
    // Tests the previous sample, so the frame that passes the end is still scrubbed. With a
    // duration of 0.5 and frames at 0, 0.3, 0.6 and 0.9, raw progress is 0, 0.6 and 1.2, then
    // Finish runs.
    if (lastSample_ < endTime_) {
        lastSample_ = now;
        Scrub(MotionEquations::GetEaseFloat(static_cast<float>((now - startTime_) / duration), easingType));
        onUpdated.Invoke();
        return;
    }
    Finish();
}

void QTween::Finish() {
    if (TargetGone()) {
        Stop();
        return;
    }
    // Bypasses the easing, so the run ends on exactly 1 even if a custom curve ends elsewhere.
    Scrub(1.0f);
    onUpdated.Invoke();
    // The run is over before its listeners hear of it, so a listener may replay the tween.
    Unlink();
    isPlaying = false;
    onCompleted.Invoke();
    ReleaseIfPooled();
}

void QTween::Stop() {
    Unlink();
    ++run_;
    isPlaying = false;
    onStopped.Invoke();
    ReleaseIfPooled();
}

void QTween::ResetEvents() {
    onActualStart.RemoveAllListeners();
    onUpdated.RemoveAllListeners();
    onCompleted.RemoveAllListeners();
    onStopped.RemoveAllListeners();
}

void QTween::Unlink() {
    if (host_) host_->Unlink(this);
    phase_ = Phase::Idle;
}

void QTween::ReleaseIfPooled() {
    // A listener may have replayed the tween, so one that is playing or linked isn't returned, nor
    // is one already in the pool.
    if (release_ && !isPlaying && !host_ && !inPool_) release_(this);
}

QTweenPlayer::~QTweenPlayer() { DropAll(); }

void QTweenPlayer::Link(QTween* tween) {
    tween->host_ = this;
    // The stored index lets Unlink clear its entry without a search.
    tween->slot_ = static_cast<int32_t>(running_.size());
    running_.push_back(tween);
}

void QTweenPlayer::Unlink(QTween* tween) {
    // Leaves a hole instead of erasing, because Update may be walking the list by index.
    running_[static_cast<size_t>(tween->slot_)] = nullptr;
    ++holes_;
    tween->host_ = nullptr;
    tween->slot_ = -1;
    if (iterating_ == 0) Compact();
}

void QTweenPlayer::Update() {
    const int64_t frame = engine::Time::FrameCount();
    // Both clocks are read once, so tweens on the same clock see the same time throughout the
    // pass.
    const double scaled = engine::Time::TimeAsDouble();
    const double real = engine::Time::RealtimeAsDouble();
    ++iterating_;
    // Tweens started during this pass already ran their first step; they join from the next frame.
    const size_t n = running_.size();
    for (size_t i = 0; i < n && i < running_.size(); ++i) {
        QTween* tween = running_[i];
        if (!tween || tween->linkedFrame_ == frame) continue;
        tween->Step(tween->useUnscaledTime ? real : scaled);
    }
    if (--iterating_ == 0 && holes_ > 0) Compact();
}

void QTweenPlayer::OnDisable() { DropAll(); }

void QTweenPlayer::DropAll() {
    for (QTween*& tween : running_) {
        if (!tween) continue;
        QTween* dropped = tween;
        // The links are cleared before the release below, since ReleaseIfPooled refuses a tween
        // that still has a host.
        tween = nullptr;
        ++holes_;
        dropped->host_ = nullptr;
        dropped->slot_ = -1;
        dropped->phase_ = QTween::Phase::Idle;
        // A lent tween has no owner to replay or stop it: it goes back to its pool.
        if (dropped->release_) {
            dropped->isPlaying = false;
            dropped->ReleaseIfPooled();
        }
    }
    if (iterating_ == 0) Compact();
}

void QTweenPlayer::Compact() {
    size_t out = 0;
    for (QTween* tween : running_) {
        if (!tween) continue;
        // A moved tween needs its new index: in a list of tween, hole, tween, the last goes from
        // slot 2 to 1.
        tween->slot_ = static_cast<int32_t>(out);
        running_[out++] = tween;
    }
    running_.resize(out);
    holes_ = 0;
}

}  // namespace NorvoKit::QTweeners

ENGINE_REGISTER(NorvoKit::QTweeners::QTweenPlayer) {
    type.Name("NorvoKit.QTweeners.QTweenPlayer").Base<engine::Component>();
}
