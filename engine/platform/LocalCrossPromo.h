#pragma once
// The cross-promotion view's local stand-in: a state the window draws as a framed box naming the
// promoted game, placed at the screen percentages it was shown with. Every call is logged.

#include <memory>

#include "engine/platform/CrossPromoView.h"
#include "engine/platform/PlatformSettings.h"

namespace engine {

class LocalCrossPromo : public CrossPromoView {
public:
    explicit LocalCrossPromo(std::unique_ptr<CrossPromoSettings> settings);

    void Start() override;
    bool IsStarted() const override { return view_.started; }
    void Show(float xPercent, float yPercent, float wPercent, float hPercent, float rotationDegrees) override;
    void Hide() override;
    const CrossPromoViewState& View() const override { return view_; }

private:
    std::unique_ptr<CrossPromoSettings> settings_;
    CrossPromoViewState view_;
};

}  // namespace engine
