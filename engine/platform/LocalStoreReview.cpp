/*
 * Plays the store's two-step review flow: a request hands out a numbered ReviewInfo, and a launch
 * spends that number. Results come back through the MainThreadQueue after the configured delay,
 * except when a panel is shown; its callback is then kept in panelDone_ until Tick runs the time
 * out or ClosePanel is called. The queue is held by reference and not owned, so it has to outlive
 * the calls made here.
 */
#include "engine/platform/LocalStoreReview.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/PlatformServices.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
StoreReview* g_review = nullptr;
}

const char* ReviewErrorName(ReviewErrorCode code) {
    switch (code) {
        case ReviewErrorCode::NoError: return "NoError";
        case ReviewErrorCode::ErrorRequestingFlow: return "ErrorRequestingFlow";
        case ReviewErrorCode::ErrorLaunchingFlow: return "ErrorLaunchingFlow";
        case ReviewErrorCode::InvalidRequest: return "InvalidRequest";
    }
    return "InvalidRequest";
}

StoreReview* StoreReview::Current() {
    if (!g_review) EnsurePlatformServices();
    return g_review;
}
void StoreReview::Install(StoreReview* review) { g_review = review; }
StoreReview* StoreReview::Installed() { return g_review; }

LocalStoreReview::LocalStoreReview(std::unique_ptr<StoreReviewSettings> settings, MainThreadQueue& queue, bool headless)
    : settings_(std::move(settings)), queue_(queue), headless_(headless) {}

LocalStoreReview::~LocalStoreReview() = default;

void LocalStoreReview::RequestReviewInfo(std::function<void(ReviewErrorCode, ReviewInfo)> done) {
    Log::Info("Store review: requesting review information");
    bool fails = settings_->requestFails;
    std::weak_ptr<bool> alive = alive_;
    queue_.Post(
        [this, alive, fails, done = std::move(done)] {
            // alive_ dies with this object, so a request still queued at that point is dropped
            // before any member is touched.
            if (alive.expired()) return;
            ReviewInfo info;
            ReviewErrorCode code = fails ? ReviewErrorCode::ErrorRequestingFlow : ReviewErrorCode::NoError;
            // The id is recorded before the callback runs, so the callback may launch with it at
            // once.
            if (!fails) issued_.insert(info.id = nextInfo_++);
            if (done) done(code, info);
        },
        Time::RealtimeAsDouble() + settings_->delay);
}

void LocalStoreReview::LaunchReviewFlow(ReviewInfo info, std::function<void(ReviewErrorCode)> done) {
    std::weak_ptr<bool> alive = alive_;
    auto finish = [this, alive, done](ReviewErrorCode code) {
        queue_.Post(
            [alive, done, code] {
                if (!alive.expired() && done) done(code);
            },
            Time::RealtimeAsDouble() + settings_->delay);
    };
    // The erase comes first, so an id is spent even if the launch is then refused for an open
    // panel or set to fail.
    if (!issued_.erase(info.id) || panelVisible_) {
        Log::Info("Store review: launch refused, the review information is missing or used");
        finish(ReviewErrorCode::InvalidRequest);
        return;
    }
    if (settings_->launchFails) {
        Log::Info("Store review: launch failed (this stand-in is set to fail)");
        finish(ReviewErrorCode::ErrorLaunchingFlow);
        return;
    }
    ++launches_;
    Log::Info("Store review: the review prompt is shown");
    if (headless_) {
        finish(ReviewErrorCode::NoError);
        return;
    }
    panelVisible_ = true;
    panelOpenedAt_ = Time::RealtimeAsDouble();
    panelSecondsLeft_ = settings_->panelDuration;
    panelDone_ = std::move(done);
}

ReviewPanelView LocalStoreReview::Panel() const { return ReviewPanelView{panelVisible_, panelSecondsLeft_}; }

void LocalStoreReview::Tick(double realNow) {
    if (!panelVisible_) return;
    // Computed from the opening time, not summed per frame: opened at 10 with a duration of 3, a
    // tick at 11.5 leaves 1.5.
    panelSecondsLeft_ = std::max(0.0, settings_->panelDuration - (realNow - panelOpenedAt_));
    if (panelSecondsLeft_ <= 0) ClosePanel();
}

void LocalStoreReview::ClosePanel() {
    if (!panelVisible_) return;
    panelVisible_ = false;
    panelSecondsLeft_ = 0;
    Log::Info("Store review: the review panel closed");
    // The callback is taken out and the state cleared first, so it may launch another review
    // without its new callback being lost.
    auto done = std::move(panelDone_);
    panelDone_ = nullptr;
    if (done) done(ReviewErrorCode::NoError);
}

}  // namespace engine
