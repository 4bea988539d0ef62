#pragma once
// NotificationsMonoBridge: the scene object through which the static notification service hears
// the application gain and lose focus. Made by the service's launch hook and kept across loads.

#include <functional>

#include "engine/core/Component.h"

namespace NorvoKit::MobileNotifications {

class NotificationsMonoBridge : public engine::Component {
public:
    // Called with true when the application gains focus, false when it loses it.
    std::function<void(bool)> OnApplicationFocusAction;

    void Awake() override;

private:
    void OnApplicationFocus(bool hasFocus);
};

}  // namespace NorvoKit::MobileNotifications
