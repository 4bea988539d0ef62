#pragma once
// The platform's local notifications as the kit's notification service uses them: channels,
// sending with or without an explicit id, the scheduled status of an id, and cancelling. Times
// are seconds since 1970-01-01 UTC (the caller adds its delay to NotificationCenter::Now()).
// Main thread only. The local stand-in is LocalNotificationCenter.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Vector.h"

namespace engine {

enum class NotificationImportance { Low, Default, High };

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    NotificationImportance importance = NotificationImportance::Default;
};

struct PlatformNotification {
    std::string title;
    std::string body;
    double fireTime = 0;        // seconds since the epoch, UTC
    double repeatInterval = 0;  // seconds; 0 fires once
    std::string smallIcon;
    std::string largeIcon;
    bool hasColor = false;
    Color color;
    bool showTimestamp = false;
    bool usesStopwatch = false;
    std::string intentData;
};

enum class NotificationStatus { Unavailable = -1, Unknown = 0, Scheduled = 1, Delivered = 2 };

class NotificationCenter {
public:
    virtual ~NotificationCenter() = default;

    // The installed service; the local stand-in of the current run when none was installed.
    static NotificationCenter* Current();
    static void Install(NotificationCenter* center);
    // The installed instance, without making the run's stand-ins; null when none.
    static NotificationCenter* Installed();
    // The wall clock the fire times are measured on.
    static double Now();

    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    virtual std::vector<NotificationChannel> Channels() const = 0;
    // Schedules on a channel; returns the id the platform gave it.
    virtual int SendNotification(const PlatformNotification& notification, const std::string& channelId) = 0;
    // Schedules under an explicit id, replacing any notification of that id.
    virtual void SendNotification(const PlatformNotification& notification, const std::string& channelId, int id) = 0;
    virtual NotificationStatus CheckScheduledStatus(int id) const = 0;
    // Cancels a scheduled notification and removes a delivered one.
    virtual void Cancel(int id) = 0;
};

}  // namespace engine
