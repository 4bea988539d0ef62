/*
 * Keeps the state of a cross-promotion box for others to read through View; nothing is drawn here.
 * Start must come first, since Show refuses until then, while Hide acts only on a visible box. The
 * title is copied from the settings once, at construction.
 */
#include "engine/platform/LocalCrossPromo.h"

#include "engine/core/Log.h"
#include "engine/platform/PlatformServices.h"
#include "engine/text/Format.h"

namespace engine {

namespace {
CrossPromoView* g_crossPromo = nullptr;
}

CrossPromoView* CrossPromoView::Current() {
    if (!g_crossPromo) EnsurePlatformServices();
    return g_crossPromo;
}
void CrossPromoView::Install(CrossPromoView* view) { g_crossPromo = view; }
CrossPromoView* CrossPromoView::Installed() { return g_crossPromo; }

LocalCrossPromo::LocalCrossPromo(std::unique_ptr<CrossPromoSettings> settings) : settings_(std::move(settings)) {
    view_.title = settings_->title;
}

void LocalCrossPromo::Start() {
    if (view_.started) return;
    view_.started = true;
    Log::Info("Cross-promotion: started");
}

void LocalCrossPromo::Show(float x, float y, float w, float h, float r) {
    if (!view_.started) {
        Log::Warning("Cross-promotion: shown before it was started");
        return;
    }
    // Calling Show on a visible box simply moves it, because each value is overwritten. The
    // percentages are kept as given, without a range check.
    view_.visible = true;
    view_.xPercent = x;
    view_.yPercent = y;
    view_.wPercent = w;
    view_.hPercent = h;
    view_.rotationDegrees = r;
    Log::Info(Format(Culture::Invariant, "Cross-promotion: shown at {0}% {1}% size {2}% x {3}%, rotated {4} degrees", x, y,
                     w, h, r));
}

void LocalCrossPromo::Hide() {
    if (!view_.visible) return;
    view_.visible = false;
    Log::Info("Cross-promotion: hidden");
}

}  // namespace engine
