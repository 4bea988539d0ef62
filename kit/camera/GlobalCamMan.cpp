/*
 * Holds the camera request events behind static pointers that stay null until Initialize runs;
 * QCamera calls it in Awake before adding its listeners. A request passes straight to the
 * listeners during the call and is not queued for a camera that appears later.
 */
#include "kit/camera/GlobalCamMan.h"

#include "engine/data/Registry.h"
#include "kit/camera/QCamera.h"

namespace QUtilities {

std::unique_ptr<GlobalCamMan::CamChangeViewEvent> GlobalCamMan::OnChangeView;
std::unique_ptr<GlobalCamMan::CamShakeEvent> GlobalCamMan::OnShake;
std::unique_ptr<GlobalCamMan::CamFlashEvent> GlobalCamMan::OnFlash;
bool GlobalCamMan::initialized = false;

void GlobalCamMan::Initialize() {
    // Making the events anew would drop the listeners already attached to the old ones.
    if (initialized) return;
    OnChangeView = std::make_unique<CamChangeViewEvent>();
    OnShake = std::make_unique<CamShakeEvent>();
    OnFlash = std::make_unique<CamFlashEvent>();
    initialized = true;
}

void GlobalCamMan::ChangeView(QCameraView* view, float delay, float duration, std::function<void()> onReachedView) {
    // If the events do not exist yet, the callback is discarded without being run, so a caller
    // cannot count on it.
    if (OnChangeView) OnChangeView->Invoke(view, delay, duration, std::move(onReachedView));
}

void GlobalCamMan::Shake(float power, float duration) {
    if (OnShake) OnShake->Invoke(power, duration);
}

void GlobalCamMan::Flash(const FlashData& data) {
    if (OnFlash) OnFlash->Invoke(data);
}

}  // namespace QUtilities

ENGINE_REGISTER(QUtilities::GlobalCamMan::FlashData) {
    using F = QUtilities::GlobalCamMan::FlashData;
    type.Name("QUtilities.GlobalCamMan.FlashData")
        .Field("Color", &F::Color, "flash colour; its alpha is not used")
        .Field("Power", &F::Power, "peak alpha")
        .Field("ShowDuration", &F::ShowDuration, "seconds of game time to fade in")
        .Field("VisibleDuration", &F::VisibleDuration, "seconds held at the peak")
        .Field("HideDuration", &F::HideDuration, "seconds of game time to fade out");
}
