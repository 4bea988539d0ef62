#pragma once
// GlobalCamMan: the static relay that carries camera requests from anywhere in the game to the
// framing camera of the scene: change the framed view, shake, flash. Its three events are made
// once per process (Initialize) and outlive scenes; a QCamera listens to them while it lives, so a
// request raised with no camera in the scene simply goes nowhere.
#include <functional>
#include <memory>

#include "engine/core/Event.h"
#include "engine/math/Vector.h"

namespace QUtilities {

class QCameraView;

class GlobalCamMan {
public:
    // One full-screen flash: the colour (its alpha is not used), the peak alpha and the three
    // phase lengths in seconds of game time.
    struct FlashData {
        engine::Color Color = engine::Color::White();
        float Power = 1;
        float ShowDuration = 0;
        float VisibleDuration = 0;
        float HideDuration = 0;
    };

    // View, delay, duration (seconds) and the callback run once the camera is there.
    using CamChangeViewEvent = engine::Event<QCameraView*, float, float, std::function<void()>>;
    // Power (world units) and duration (seconds of game time).
    using CamShakeEvent = engine::Event<float, float>;
    using CamFlashEvent = engine::Event<const FlashData&>;

    static std::unique_ptr<CamChangeViewEvent> OnChangeView;
    static std::unique_ptr<CamShakeEvent> OnShake;
    static std::unique_ptr<CamFlashEvent> OnFlash;
    static bool initialized;

    // Makes the three events the first time; later calls do nothing.
    static void Initialize();
    // Each raises its event when the relay is initialized.
    static void ChangeView(QCameraView* view, float delay, float duration, std::function<void()> onReachedView);
    static void Shake(float power, float duration);
    static void Flash(const FlashData& data);
};

}  // namespace QUtilities
