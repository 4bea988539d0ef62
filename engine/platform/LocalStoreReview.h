#pragma once
// The store review flow's local stand-in. The information request ends after a short delay (or
// fails, as its settings say). A launch logs the prompt; in the window it shows a small panel
// that closes itself after a few seconds of real time or at its close button, headless it ends
// after the delay. Information is good for one launch.

#include <memory>
#include <set>

#include "engine/platform/PlatformSettings.h"
#include "engine/platform/StoreReview.h"

namespace engine {

class MainThreadQueue;

class LocalStoreReview : public StoreReview {
public:
    LocalStoreReview(std::unique_ptr<StoreReviewSettings> settings, MainThreadQueue& queue, bool headless);
    ~LocalStoreReview() override;

    void RequestReviewInfo(std::function<void(ReviewErrorCode, ReviewInfo)> done) override;
    void LaunchReviewFlow(ReviewInfo info, std::function<void(ReviewErrorCode)> done) override;
    ReviewPanelView Panel() const override;
    void ClosePanel() override;

    // Counts the panel down; the platform calls it once a frame with the real time.
    void Tick(double realNow);
    int Launches() const { return launches_; }

private:
    std::unique_ptr<StoreReviewSettings> settings_;
    MainThreadQueue& queue_;
    bool headless_ = true;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int64_t nextInfo_ = 1;
    std::set<int64_t> issued_;
    bool panelVisible_ = false;
    double panelOpenedAt_ = 0;
    double panelSecondsLeft_ = 0;
    std::function<void(ReviewErrorCode)> panelDone_;
    int launches_ = 0;
};

}  // namespace engine
