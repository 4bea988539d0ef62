/*
 * Plays the part of a bidding service: each request is given an id, its answer is worked out at
 * once, and the main-thread queue delivers it after the delay. The set of pending ids links the
 * steps, as an answer is delivered only while its id is still there. Requests made before
 * Initialize has succeeded are answered with an error.
 */
#include "engine/platform/LocalHeaderBidding.h"

#include "engine/core/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/PlatformIds.h"
#include "engine/platform/PlatformServices.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
HeaderBiddingSdk* g_bidder = nullptr;
}

HeaderBiddingSdk* HeaderBiddingSdk::Current() {
    if (!g_bidder) EnsurePlatformServices();
    return g_bidder;
}
void HeaderBiddingSdk::Install(HeaderBiddingSdk* sdk) { g_bidder = sdk; }
HeaderBiddingSdk* HeaderBiddingSdk::Installed() { return g_bidder; }

LocalHeaderBidding::LocalHeaderBidding(std::unique_ptr<HeaderBiddingSettings> settings, MainThreadQueue& queue)
    : settings_(std::move(settings)), queue_(queue) {}

LocalHeaderBidding::~LocalHeaderBidding() { *alive_ = false; }

void LocalHeaderBidding::Initialize(const HeaderBiddingConfig& config) {
    // Counts ignored calls too, so the figure can exceed one.
    ++initializeCalls_;
    if (initialized_) {
        Log::Warning("Header bidding: already started; the second start is ignored");
        return;
    }
    config_ = config;
    Log::Info("Header bidding: starting with app id " + RedactId(config.appId) + (config.testing ? ", testing mode" : "") +
              (config.logging ? ", logging" : "") + (config.geoLocation ? ", geo-location" : ", no geo-location") +
              (config.hasUserConsent ? ", consent granted" : ", no consent"));
    // Leaves initialized_ false, so a later Initialize passes the check above and takes the new
    // configuration.
    if (settings_->neverInitializes) {
        Log::Warning("Header bidding: this stand-in is set never to finish starting");
        return;
    }
    initialized_ = true;
}

BidRequestId LocalHeaderBidding::Request(const char* kind, const std::string& slotId, int width, int height,
                                         std::function<void(const BidAnswer&)> onAnswer) {
    const std::string what = std::string(kind) + " " + std::to_string(width) + "x" + std::to_string(height);
    requests_.push_back(what);
    const BidRequestId id = ++nextId_;
    BidAnswer answer;
    // The outcome is fixed when the request is made: one sent before the start still fails, even
    // if the start comes during the delay.
    if (!initialized_) answer.error = "the bidder is not started";
    else if (!settings_->fill) answer.error = "no bid";
    else {
        answer.success = true;
        answer.response = "test-bid:" + what + ":" + RedactId(slotId);
    }
    Log::Info("Header bidding: " + what + " bid requested for slot " + RedactId(slotId));
    pending_.insert(id);
    std::weak_ptr<bool> alive = alive_;
    queue_.Post(
        [this, alive, id, what, answer, onAnswer = std::move(onAnswer)] {
            // erase returns 0 when DestroyRequest has removed the id, which drops the answer.
            // Erasing before the callback also means that a DestroyRequest made inside it finds
            // nothing left to remove.
            if (alive.expired() || !pending_.erase(id)) return;
            Log::Info("Header bidding: " + what + (answer.success ? " bid answered" : " bid failed: " + answer.error));
            if (onAnswer) onAnswer(answer);
        },
        Time::RealtimeAsDouble() + settings_->bidDelay);
    return id;
}

void LocalHeaderBidding::DestroyRequest(BidRequestId id) { pending_.erase(id); }

}  // namespace engine
