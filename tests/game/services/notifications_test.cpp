// The kit's notification service: closing notifications scheduled on focus loss under their fixed
// ids and cancelled on focus gain when still pending, the mute choice (default and saved), and
// notifications the game schedules itself, replaced by id.

#include "ServicesFixture.h"
#include "engine/core/Application.h"
#include "engine/platform/LocalNotificationCenter.h"
#include "engine/platform/NotificationCenter.h"
#include "kit/notifications/NotificationsManager.h"

using namespace NorvoKit::MobileNotifications;
using servicestest::ServicesTest;

namespace {

class NotificationsTest : public ServicesTest {
protected:
    // The fields are pasted in after the ClosingNotifications array, so a non-empty text has to
    // begin with a comma. The order below matters too: the asset is written first, NorvoSettings
    // reads it, and the manager starts from those settings.
    void Launch(const std::string& fields) {
        Platform();
        run->WriteResource("Norvo Settings/Mobile Notifications.asset.json",
                           R"({"type": "NorvoKit.MobileNotifications.MobileNotificationsSettings",
                               "Channels": [{"Id": "reminders", "Name": "Reminders", "Description": "d"}],
                               "ClosingNotifications": [
                                 {"Title": "One", "Channel": "reminders", "DeliverAfter": {"Hours": 1}},
                                 {"Title": "Two", "Channel": "reminders", "DeliverAfter": {"Hours": 2}},
                                 {"Title": "Three", "Channel": "reminders", "DeliverAfter": {"Days": 1}}])" +
                               fields + "}");
        NorvoKit::NorvoSettings::Initialize();
        NotificationsManager::Initialize();
        center = &Services().Notifications();
    }
    engine::NotificationStatus Status(int id) const { return center->CheckScheduledStatus(id); }

    engine::LocalNotificationCenter* center = nullptr;
};

}  // namespace

TEST_F(NotificationsTest, FocusLossSchedulesTheClosingNotificationsAndFocusGainCancelsThePendingOnes) {
    Launch("");
    EXPECT_FALSE(NotificationsManager::IsMuted());
    ASSERT_TRUE(NotificationsManager::bridge);
    EXPECT_EQ(NotificationsManager::bridge->GetGameObject()->Name(), "Notifications Bridge");
    ASSERT_EQ(center->Channels().size(), 1u);
    EXPECT_EQ(center->Channels()[0].id, "reminders");

    // Fire times are absolute, so the moment before the focus loss is kept to measure from.
    const double before = engine::NotificationCenter::Now();
    engine::Application::NotifyFocus(false);
    // The ids count up from 10000 in the order of the settings list, so 10001 is "Two", due after
    // two hours: 7200 seconds, with five allowed for the time the calls take.
    for (int id : {10000, 10001, 10002}) EXPECT_EQ(Status(id), engine::NotificationStatus::Scheduled) << id;
    ASSERT_NE(center->Find(10001), nullptr);
    EXPECT_EQ(center->Find(10001)->title, "Two");
    EXPECT_NEAR(center->Find(10001)->fireTime - before, 2 * 3600.0, 5.0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Scheduled a closing notification (Three)"));

    // Focus lost again: the same ids are replaced, not added to.
    engine::Application::NotifyFocus(true);
    engine::Application::NotifyFocus(false);
    // Three notifications use the ids up to 10002. A known 10003 would mean that the second focus
    // loss had added entries instead of reusing the ids.
    EXPECT_EQ(Status(10003), engine::NotificationStatus::Unknown);

    engine::Application::NotifyFocus(true);
    // The check is that they are no longer scheduled, without fixing which other status a
    // cancelled notification reports.
    for (int id : {10000, 10001, 10002}) EXPECT_NE(Status(id), engine::NotificationStatus::Scheduled) << id;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Found a notification that is scheduled (One) and canceled it."));
}

TEST_F(NotificationsTest, MutedByDefaultSchedulesNothingAndUnmutingTakesEffectAtTheNextFocusLoss) {
    Launch(R"(, "MutedByDefault": true)");
    EXPECT_TRUE(NotificationsManager::IsMuted());
    engine::Application::NotifyFocus(false);
    EXPECT_EQ(Status(10000), engine::NotificationStatus::Unknown);
    engine::Application::NotifyFocus(true);

    // With an argument IsMuted sets and saves the choice. The default of -1 in the next check
    // tells a stored 0 from a missing key.
    NotificationsManager::IsMuted(false);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(NotificationsManager::kMuteKey, -1), 0);
    // Unmuting schedules nothing by itself; the closing notifications appear when focus is lost
    // again.
    engine::Application::NotifyFocus(false);
    EXPECT_EQ(Status(10000), engine::NotificationStatus::Scheduled);

    // The saved choice wins over the default at the next launch.
    NotificationsManager::IsMuted(true);
    // Calling Initialize again stands for a new launch. Here the saved choice and the default are
    // both muted, so the saved 0 further down, set against a default of true, is what shows which
    // one wins.
    NotificationsManager::Initialize();
    EXPECT_TRUE(NotificationsManager::IsMuted());
    engine::PlayerPrefs::SetInt(NotificationsManager::kMuteKey, 0);
    NotificationsManager::Initialize();
    EXPECT_FALSE(NotificationsManager::IsMuted());
}

TEST_F(NotificationsTest, GameNotificationsAreScheduledReplacedByIdAndCancelled) {
    Launch("");
    Notification daily;
    daily.Title = "Daily reward";
    daily.Channel = "reminders";
    daily.DeliverAfter.Minutes = 30;
    // The stopwatch style must reach the platform as usesStopwatch on and showTimestamp off, both
    // checked below.
    daily.TimeStyle = NotificationTimeStyle::Stopwatch;
    daily.SetColor = true;
    daily.Color = engine::Color{1, 0, 0, 1};
    daily.Repeat = true;
    daily.RepeatInterval.Days = 1;
    daily.IntentData = "daily";

    // Without an id the service returns the one it was assigned, which is needed to find or cancel
    // the notification later.
    const int assigned = NotificationsManager::ScheduleNotification(daily);
    EXPECT_GE(assigned, 0);
    EXPECT_EQ(Status(assigned), engine::NotificationStatus::Scheduled);
    const engine::PlatformNotification* sent = center->Find(assigned);
    ASSERT_NE(sent, nullptr);
    EXPECT_TRUE(sent->usesStopwatch);
    EXPECT_FALSE(sent->showTimestamp);
    EXPECT_TRUE(sent->hasColor);
    // The interval is passed on in seconds: one day is 86400.
    EXPECT_EQ(sent->repeatInterval, 86400.0);
    EXPECT_EQ(sent->intentData, "daily");

    // With an id given by the caller the return value is -1, so it must not be used as an id; the
    // caller already has 42.
    EXPECT_EQ(NotificationsManager::ScheduleNotification(daily, 42), -1);
    daily.Title = "Daily reward, again";
    EXPECT_EQ(NotificationsManager::ScheduleNotification(daily, 42), -1);
    // The second call with the same id took the place of the first, so 42 carries the new title.
    ASSERT_NE(center->Find(42), nullptr);
    EXPECT_EQ(center->Find(42)->title, "Daily reward, again");

    center->Cancel(42);
    EXPECT_NE(Status(42), engine::NotificationStatus::Scheduled);
    // Cancelling works on a single id: the copy scheduled under the assigned one stays pending.
    EXPECT_EQ(Status(assigned), engine::NotificationStatus::Scheduled);
}

TEST_F(NotificationsTest, ADisabledModuleLeavesTheServiceIdleButTheMuteFlagWorks) {
    Launch(R"(, "Enabled": false)");
    // A disabled module creates no bridge and registers no channels, so a focus loss finds nothing
    // to schedule.
    EXPECT_FALSE(NotificationsManager::bridge);
    EXPECT_TRUE(center->Channels().empty());
    engine::Application::NotifyFocus(false);
    EXPECT_EQ(Status(10000), engine::NotificationStatus::Unknown);
    // The mute choice is still saved while the module is disabled, so a settings screen can offer
    // it without asking whether the service runs.
    NotificationsManager::IsMuted(true);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(NotificationsManager::kMuteKey), 1);
}
