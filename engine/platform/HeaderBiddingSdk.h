#pragma once
// The header-bidding SDK as the ad service uses it: started once with its app id and the player's
// consent, it answers banner and interstitial bid requests for a slot and a size; the answer (a
// bid response, or an error) is handed to the ad mediation SDK as a local extra parameter of the
// ad unit under the names this bidder defines. Answers come back on the main thread after a short
// real-time delay. The local stand-in is LocalHeaderBidding.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct HeaderBiddingConfig {
    std::string appId;
    bool testing = false;       // test bids only
    bool logging = false;       // the SDK's own diagnostic lines
    bool geoLocation = false;   // may use the device's location; only with the player's consent
    bool hasUserConsent = false;
    bool customRichMediaPolicy = true;
    std::string mediationNetwork;  // the ad mediation SDK the bids are passed to
    std::vector<std::string> richMediaVersions;
};

// The answer to one bid request: a response to pass on, or an error text.
struct BidAnswer {
    bool success = false;
    std::string response;
    std::string error;
};

using BidRequestId = uint64_t;

class HeaderBiddingSdk {
public:
    virtual ~HeaderBiddingSdk() = default;

    // The installed SDK; the local stand-in of the current run when none was installed.
    static HeaderBiddingSdk* Current();
    static void Install(HeaderBiddingSdk* sdk);
    // The installed instance, without making the run's stand-ins; null when none.
    static HeaderBiddingSdk* Installed();

    virtual void Initialize(const HeaderBiddingConfig& config) = 0;
    virtual bool IsInitialized() const = 0;
    // The configuration the SDK was started with.
    virtual const HeaderBiddingConfig& Config() const = 0;
    // Requests a bid; `onAnswer` runs once on the main thread unless the request is destroyed first.
    virtual BidRequestId RequestBannerBid(const std::string& slotId, int width, int height,
                                          std::function<void(const BidAnswer&)> onAnswer) = 0;
    virtual BidRequestId RequestInterstitialBid(const std::string& slotId, int width, int height,
                                                std::function<void(const BidAnswer&)> onAnswer) = 0;
    // Destroys a request's fetcher: its answer, if still due, is dropped.
    virtual void DestroyRequest(BidRequestId id) = 0;
    // The local extra parameter names under which the mediation SDK takes this bidder's answer.
    virtual std::string ResponseParameterName() const = 0;
    virtual std::string ErrorParameterName() const = 0;
};

}  // namespace engine
