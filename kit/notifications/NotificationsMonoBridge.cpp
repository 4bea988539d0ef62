#include "kit/notifications/NotificationsMonoBridge.h"

#include "engine/core/Application.h"
#include "engine/data/Registry.h"

namespace NorvoKit::MobileNotifications {

void NotificationsMonoBridge::Awake() {
    // Bound to this object: the connection is cut when the bridge is destroyed.
    engine::Application::focusChanged.AddListener(this, &NotificationsMonoBridge::OnApplicationFocus);
}

void NotificationsMonoBridge::OnApplicationFocus(bool hasFocus) {
    if (OnApplicationFocusAction) OnApplicationFocusAction(hasFocus);
}

}  // namespace NorvoKit::MobileNotifications

ENGINE_REGISTER(NorvoKit::MobileNotifications::NotificationsMonoBridge) {
    type.Name("NorvoKit.MobileNotifications.NotificationsMonoBridge").Base<engine::Component>();
}
