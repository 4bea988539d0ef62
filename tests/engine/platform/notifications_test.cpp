// The local notifications' stand-in: ids given and explicit, replacement by id, cancelling, the
// scheduled status, keeping them in the preferences store across a restart, and logging a due one.

#include "PlatformFixture.h"
#include "engine/core/Log.h"
#include "engine/platform/LocalNotificationCenter.h"

using namespace engine;
using platform_test::PlatformTest;

namespace {

PlatformNotification Note(std::string title, double inSeconds) {
    PlatformNotification n;
    n.title = std::move(title);
    n.body = "Come back!";
    n.fireTime = NotificationCenter::Now() + inSeconds;
    return n;
}

}  // namespace

TEST_F(PlatformTest, NotificationsAreScheduledReplacedByIdAndCancelled) {
    Start();
    NotificationCenter* center = NotificationCenter::Current();
    center->RegisterChannel(NotificationChannel{"daily", "Daily rewards", "Your daily reward is ready"});
    int a = center->SendNotification(Note("Reward", 3600), "daily");
    int b = center->SendNotification(Note("Another", 3600), "daily");
    EXPECT_NE(a, b);
    center->SendNotification(Note("Closing 0", 3600), "daily", 10000);
    center->SendNotification(Note("Closing 0 again", 7200), "daily", 10000);
    EXPECT_EQ(center->CheckScheduledStatus(a), NotificationStatus::Scheduled);
    EXPECT_EQ(center->CheckScheduledStatus(10000), NotificationStatus::Scheduled);
    auto& local = run->Rt().GetService<PlatformServices>().Notifications();
    ASSERT_NE(local.Find(10000), nullptr);
    EXPECT_EQ(local.Find(10000)->title, "Closing 0 again");

    center->Cancel(10000);
    EXPECT_EQ(center->CheckScheduledStatus(10000), NotificationStatus::Unknown);
    EXPECT_EQ(center->CheckScheduledStatus(12345), NotificationStatus::Unknown);

    // A restart finds what is still scheduled, and gives new ids after the kept ones.
    run.reset();
    run = std::make_unique<test::TestRuntime>();
    Start();
    NotificationCenter* after = NotificationCenter::Current();
    EXPECT_EQ(after->CheckScheduledStatus(a), NotificationStatus::Scheduled);
    EXPECT_EQ(after->CheckScheduledStatus(b), NotificationStatus::Scheduled);
    EXPECT_EQ(after->CheckScheduledStatus(10000), NotificationStatus::Unknown);
    int c = after->SendNotification(Note("Third", 3600), "daily");
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
}

TEST_F(PlatformTest, DueNotificationIsLoggedAndDelivered) {
    Start();
    NotificationCenter* center = NotificationCenter::Current();
    center->RegisterChannel(NotificationChannel{"daily", "Daily rewards", ""});
    LogCapture log;
    int due = center->SendNotification(Note("Your reward awaits", -1), "daily");
    int later = center->SendNotification(Note("Not yet", 3600), "daily");
    run->Frames(2);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Notification delivered: Your reward awaits"));
    EXPECT_FALSE(log.Contains(LogLevel::Info, "Notification delivered: Not yet"));
    EXPECT_EQ(center->CheckScheduledStatus(due), NotificationStatus::Delivered);
    EXPECT_EQ(center->CheckScheduledStatus(later), NotificationStatus::Scheduled);
}
