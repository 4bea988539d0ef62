#pragma once
// The local notifications' stand-in. Scheduled notifications are kept in the preferences store
// (key "PLATFORM_NOTIFICATIONS", a JSON list with the next free id), so they survive a restart as
// the platform's do. Once a second it looks for due ones: a due notification is logged
// ("Notification delivered: <title>") and marked delivered, or moved on by its repeat interval.
// The window shows nothing of them.
//
// The kept list is read back as saved data from outside the code: every field is checked, a bad
// one is logged once (the mended list is written back) and keeps its default. A repeat interval
// under a minute repeats every minute, and repeats missed while the game was away are delivered
// once, so no saved value can make a tick loop long.

#include <functional>
#include <map>

#include "engine/platform/NotificationCenter.h"

namespace engine {

class LocalNotificationCenter : public NotificationCenter {
public:
    static constexpr const char* StoreKey = "PLATFORM_NOTIFICATIONS";
    // The shortest repeat interval, in seconds (the platforms repeat no faster either).
    static constexpr double MinRepeatInterval = 60;
    // The latest fire time kept (about the year 2286, in seconds since the epoch); later or
    // earlier than the epoch saved times are clamped.
    static constexpr double LatestFireTime = 1e10;

    LocalNotificationCenter();
    ~LocalNotificationCenter() override;

    void RegisterChannel(const NotificationChannel& channel) override;
    std::vector<NotificationChannel> Channels() const override;
    int SendNotification(const PlatformNotification& notification, const std::string& channelId) override;
    void SendNotification(const PlatformNotification& notification, const std::string& channelId, int id) override;
    NotificationStatus CheckScheduledStatus(int id) const override;
    void Cancel(int id) override;

    // Delivers what is due at `wallNow` (seconds since the epoch); the platform calls it each
    // frame with NotificationCenter::Now() and it looks at most once a second of that clock.
    void Tick(double wallNow);
    // A kept notification, or null.
    const PlatformNotification* Find(int id) const;

private:
    struct Kept {
        PlatformNotification notification;
        std::string channel;
        bool delivered = false;
    };
    void Load();
    void Store() const;
    void Put(int id, const PlatformNotification& n, const std::string& channelId);

    std::map<std::string, NotificationChannel> channels_;
    std::map<int, Kept> kept_;
    int nextId_ = 1;
    double lastCheck_ = -1;
};

}  // namespace engine
