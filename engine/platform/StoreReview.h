#pragma once
// The store's in-app review flow as the kit's review prompt uses it: request the review
// information, then launch the flow with it; each step ends later with an error code (NoError on
// success), on the main thread. The local stand-in is LocalStoreReview.

#include <cstdint>
#include <functional>

namespace engine {

enum class ReviewErrorCode { NoError = 0, ErrorRequestingFlow = 1, ErrorLaunchingFlow = 2, InvalidRequest = 3 };
const char* ReviewErrorName(ReviewErrorCode code);

// The review information a launch needs; used once.
struct ReviewInfo {
    int64_t id = 0;  // 0: none
};

// What the window draws while the review flow runs: a small panel.
struct ReviewPanelView {
    bool visible = false;
    double secondsLeft = 0;
};

class StoreReview {
public:
    virtual ~StoreReview() = default;

    // The installed flow; the local stand-in of the current run when none was installed.
    static StoreReview* Current();
    static void Install(StoreReview* review);
    // The installed instance, without making the run's stand-ins; null when none.
    static StoreReview* Installed();

    virtual void RequestReviewInfo(std::function<void(ReviewErrorCode, ReviewInfo)> done) = 0;
    virtual void LaunchReviewFlow(ReviewInfo info, std::function<void(ReviewErrorCode)> done) = 0;
    virtual ReviewPanelView Panel() const = 0;
    // The panel's close button.
    virtual void ClosePanel() = 0;
};

}  // namespace engine
