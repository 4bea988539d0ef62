#pragma once
// MobileNotificationsSettings: the kit's local-notification module, authored in "Norvo Settings":
// whether the service runs, whether a fresh install starts muted, the channels to register and
// the "closing notifications" scheduled each time the game loses focus (the designers' reminders
// to come back). The texts, channels, delays and icons live here, never in code.

#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "kit/core/Ranges.h"
#include "kit/core/SettingsModule.h"

namespace NorvoKit::MobileNotifications {

// A notification channel the platform groups notifications under.
struct NotificationChannelAndroid {
    std::string Id;
    std::string Name;
    std::string Description;
};

// How the notification shows its time: nothing, its timestamp, or a running stopwatch.
enum class NotificationTimeStyle : int { None = 0, TimeStamp = 1, Stopwatch = 2 };

// One notification as the designers author it. `Subtitle` is not sent on this platform.
struct Notification {
    std::string Title;
    std::string Body;
    std::string Subtitle;
    std::string Channel;  // the channel id
    TimeSpanSimple DeliverAfter;
    std::string SmallIcon;
    std::string LargeIcon;
    NotificationTimeStyle TimeStyle = NotificationTimeStyle::None;
    bool SetColor = false;
    engine::Color Color;
    bool Repeat = false;
    TimeSpanSimple RepeatInterval;
    std::string IntentData;
};

class MobileNotificationsSettings : public SettingsModule {
public:
    bool Enabled = true;
    // A player who never chose starts muted.
    bool MutedByDefault = false;
    std::vector<NotificationChannelAndroid> Channels;
    // Scheduled on every focus loss under ids 10000, 10001, ... in this order.
    std::vector<Notification> ClosingNotifications;

    int Order() const override { return 6; }
    std::string GetName() const override { return "Mobile Notifications"; }
    std::string GetDescription() const override {
        return "Local notifications: channels, the mute choice and the notifications scheduled when the game "
               "loses focus. Needs the platform's local-notification package.";
    }
};

}  // namespace NorvoKit::MobileNotifications
