#pragma once
// The header-bidding SDK's local stand-in: it starts at once (unless its settings say it never
// does), and answers each bid request after `bidDelay` seconds of real time with a test response
// naming the slot and size, or, with fill off, an error. A destroyed request's answer is dropped.
// Every call is logged, identifiers shortened.

#include <memory>
#include <set>

#include "engine/platform/HeaderBiddingSdk.h"
#include "engine/platform/PlatformSettings.h"

namespace engine {

class MainThreadQueue;

class LocalHeaderBidding : public HeaderBiddingSdk {
public:
    LocalHeaderBidding(std::unique_ptr<HeaderBiddingSettings> settings, MainThreadQueue& queue);
    ~LocalHeaderBidding() override;

    void Initialize(const HeaderBiddingConfig& config) override;
    bool IsInitialized() const override { return initialized_; }
    const HeaderBiddingConfig& Config() const override { return config_; }
    BidRequestId RequestBannerBid(const std::string& slotId, int width, int height,
                                  std::function<void(const BidAnswer&)> onAnswer) override {
        return Request("banner", slotId, width, height, std::move(onAnswer));
    }
    BidRequestId RequestInterstitialBid(const std::string& slotId, int width, int height,
                                        std::function<void(const BidAnswer&)> onAnswer) override {
        return Request("interstitial", slotId, width, height, std::move(onAnswer));
    }
    void DestroyRequest(BidRequestId id) override;
    std::string ResponseParameterName() const override { return settings_->responseParameterName; }
    std::string ErrorParameterName() const override { return settings_->errorParameterName; }

    // Times Initialize was called.
    int InitializeCalls() const { return initializeCalls_; }
    // Bid requests made so far, as "banner 320x50" and the like, in order.
    const std::vector<std::string>& Requests() const { return requests_; }
    const HeaderBiddingSettings& Settings() const { return *settings_; }

private:
    BidRequestId Request(const char* kind, const std::string& slotId, int width, int height,
                         std::function<void(const BidAnswer&)> onAnswer);

    std::unique_ptr<HeaderBiddingSettings> settings_;
    MainThreadQueue& queue_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    HeaderBiddingConfig config_;
    bool initialized_ = false;
    int initializeCalls_ = 0;
    BidRequestId nextId_ = 0;
    std::set<BidRequestId> pending_;
    std::vector<std::string> requests_;
};

}  // namespace engine
