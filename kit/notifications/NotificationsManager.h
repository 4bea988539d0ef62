#pragma once
// NotificationsManager: the kit's local-notification service. Its launch hook registers the
// module's channels and reads the player's mute choice; from then on every focus loss schedules
// the closing notifications (unless muted) under the fixed ids 10000, 10001, ... and every focus
// gain cancels those still pending, so a player who comes back early is not reminded. Game code
// schedules its own notifications (the daily reward) through ScheduleNotification.
// Idle without an enabled MobileNotificationsSettings module; the mute flag still reads and writes.
// Main thread only.

#include <optional>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "kit/notifications/MobileNotificationsSettings.h"
#include "kit/notifications/NotificationsMonoBridge.h"

namespace NorvoKit::MobileNotifications {

class NotificationsManager {
public:
    static constexpr const char* kMuteKey = "NORVOKIT_NOTIFICATIONS_ISMUTED";

    // Taken by the launch hook; null when the module is missing or not enabled.
    static engine::Handle<MobileNotificationsSettings> settings;
    static bool muteNotifications;
    // The id of the first closing notification; the others follow it.
    static int closingNotificationsStartID;

    // Launch hook (before the first scene loads).
    static void Initialize();

    static bool IsMuted() { return muteNotifications; }
    // Stores the flag and saves it (1 muted, 0 not); takes effect at the next focus loss. Raises
    // OnMuteChanged, so owners of notifications already scheduled (the daily reminder) can cancel
    // them when the player turns notifications off.
    static void IsMuted(bool muted);
    // The player's choice, raised by every IsMuted(bool) with the new flag (true = muted).
    static engine::Event<bool> OnMuteChanged;

    // Sends the notification, due DeliverAfter from now. With an explicit id it replaces any
    // notification of that id and returns -1; otherwise it returns the id the platform gave.
    // Looks at neither the mute flag nor the module: callers decide. -1 without a platform service.
    static int ScheduleNotification(const Notification& notification, std::optional<int> customNotificationID = {});

    // The bridge of this launch; null while idle.
    static engine::Handle<NotificationsMonoBridge> bridge;

private:
    static void OnApplicationFocus(bool hasFocus);
    // After a full game reset the mute flag reads the emptied store again.
    static void OnGameReset();
};

}  // namespace NorvoKit::MobileNotifications
