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
    // With no id given, the center chooses one and returns it.
    int a = center->SendNotification(Note("Reward", 3600), "daily");
    int b = center->SendNotification(Note("Another", 3600), "daily");
    EXPECT_NE(a, b);
    center->SendNotification(Note("Closing 0", 3600), "daily", 10000);
    center->SendNotification(Note("Closing 0 again", 7200), "daily", 10000);
    EXPECT_EQ(center->CheckScheduledStatus(a), NotificationStatus::Scheduled);
    EXPECT_EQ(center->CheckScheduledStatus(10000), NotificationStatus::Scheduled);
    auto& local = run->Rt().GetService<PlatformServices>().Notifications();
    ASSERT_NE(local.Find(10000), nullptr);
    // The title has to be checked because a Scheduled status alone would look the same whether the
    // second send had replaced the first or been ignored.
    EXPECT_EQ(local.Find(10000)->title, "Closing 0 again");

    center->Cancel(10000);
    EXPECT_EQ(center->CheckScheduledStatus(10000), NotificationStatus::Unknown);
    // A cancelled id and one that was never used give the same status.
    EXPECT_EQ(center->CheckScheduledStatus(12345), NotificationStatus::Unknown);

    // A restart finds what is still scheduled, and gives new ids after the kept ones.
    run.reset();
    run = std::make_unique<test::TestRuntime>();
    Start();
    NotificationCenter* after = NotificationCenter::Current();
    EXPECT_EQ(after->CheckScheduledStatus(a), NotificationStatus::Scheduled);
    EXPECT_EQ(after->CheckScheduledStatus(b), NotificationStatus::Scheduled);
    EXPECT_EQ(after->CheckScheduledStatus(10000), NotificationStatus::Unknown);
    // The id counter has to survive the restart too: one that began afresh could hand out a or b
    // again and replace a kept notification.
    int c = after->SendNotification(Note("Third", 3600), "daily");
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
}

TEST_F(PlatformTest, DueNotificationIsLoggedAndDelivered) {
    Start();
    NotificationCenter* center = NotificationCenter::Current();
    center->RegisterChannel(NotificationChannel{"daily", "Daily rewards", ""});
    LogCapture log;
    // One second in the past, so it is due as soon as frames run.
    int due = center->SendNotification(Note("Your reward awaits", -1), "daily");
    int later = center->SendNotification(Note("Not yet", 3600), "daily");
    run->Frames(2);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Notification delivered: Your reward awaits"));
    EXPECT_FALSE(log.Contains(LogLevel::Info, "Notification delivered: Not yet"));
    // A delivered notification is still remembered, so its status is Delivered and not Unknown.
    EXPECT_EQ(center->CheckScheduledStatus(due), NotificationStatus::Delivered);
    EXPECT_EQ(center->CheckScheduledStatus(later), NotificationStatus::Scheduled);
}

TEST_F(PlatformTest, KeptNotificationsReadBackSafelyFromDamagedSaves) {
    // Taken once, so every case is measured against the same moment.
    const double now = NotificationCenter::Now();
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    struct Case {
        std::string saved;
        std::string warning;  // empty: none expected
        int id;               // a notification that must be kept (0: none)
    };
    // Damage is handled at three levels. Text that cannot be read as a whole, such as the deep
    // nesting or 1e999, which no double can hold, loses the entire list. An entry without a usable
    // id, such as 1e300, is dropped alone. A bad title, colour, time or interval is reported, but
    // the entry stays. The 60.5 row is valid and must raise no warning.
    const std::vector<Case> cases = {
        {"{\"nextId\": 1, \"notifications\": " + deep + "}",
         "Notifications: the kept notifications could not be read (nests arrays and objects deeper than 512 levels); "
         "starting with none", 0},
        {"{\"notifications\": [{\"id\": 1e300, \"title\": \"x\"}]}",
         "Notifications: the kept notification [0] has no valid id; it is dropped", 0},
        {"{\"nextId\": \"two\", \"notifications\": [{\"id\": 4, \"title\": 7, \"fireTime\": 1e999}]}",
         "Notifications: the kept notifications could not be read (holds a number too large to be read ('1e999')", 0},
        {"{\"nextId\": \"two\", \"notifications\": [{\"id\": 4, \"title\": 7, \"color\": [1, \"red\", 0, 1]}]}",
         "Notifications: the kept notification 4: title is not text, color is not a colour of four numbers", 4},
        {"{\"notifications\": [{\"id\": 5, \"title\": \"tiny\", \"fireTime\": 10, \"repeatInterval\": 1e-300}]}",
         "Notifications: the kept notification 5: repeatInterval is under 60 s; it repeats every 60 s", 5},
        {"{\"notifications\": [{\"id\": 6, \"title\": \"old\", \"fireTime\": -1e300, \"repeatInterval\": 86400}]}",
         "Notifications: the kept notification 6: fireTime is outside the supported times", 6},
        {"{\"notifications\": [{\"id\": 7, \"title\": \"far back\", \"fireTime\": 1, \"repeatInterval\": 60.5}]}", "", 7},
        {"[1, 2]", "Notifications: the kept notifications could not be read (not a JSON object); starting with none", 0},
    };
    for (const Case& c : cases) {
        run.reset();
        PlayerPrefs::DeleteAll();
        run = std::make_unique<test::TestRuntime>();
        // The damaged text must be in place, and the log capture running, before Start(), which
        // reads the list and warns about it.
        PlayerPrefs::SetString(LocalNotificationCenter::StoreKey, c.saved);
        LogCapture log;
        auto& local = Start().Notifications();
        if (c.warning.empty()) EXPECT_EQ(log.Count(LogLevel::Warning), 0) << c.saved;
        else EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning)) << c.saved;
        run->Frames(2);
        // For entry 5 the interval of 1e-300 has been raised to 60. Adding the raw value to its
        // fire time of 10 would leave 10 unchanged in a double, so stepping by it would never get
        // past now.
        local.Tick(now + 5);  // each due repeat is moved past now in one step
        // Rows that keep nothing end here; the write-back check below is for mended entries.
        if (c.id == 0) continue;
        ASSERT_NE(local.Find(c.id), nullptr) << c.saved;
        // Entry 4 does not repeat, so only its survival is checked.
        if (local.Find(c.id)->repeatInterval > 0) {
            EXPECT_GT(local.Find(c.id)->fireTime, now + 5) << c.saved;
            EXPECT_EQ(local.CheckScheduledStatus(c.id), NotificationStatus::Scheduled) << c.saved;
        }
        // The mended list was written back: the next launch reads it without a warning.
        log.Clear();
        run.reset();
        run = std::make_unique<test::TestRuntime>();
        Start();
        EXPECT_EQ(log.Count(LogLevel::Warning), 0) << c.saved;
    }
}

TEST_F(PlatformTest, NotificationIdsStartAgainAfterTheIntLimit) {
    // The counter starts at the largest int. The first send uses it, and since adding one would
    // overflow, numbering returns to 1, finds it taken by the kept entry and settles on 2.
    PlayerPrefs::SetString(LocalNotificationCenter::StoreKey,
                           "{\"nextId\": 2147483647, \"notifications\": [{\"id\": 1, \"fireTime\": 1e9}]}");
    NotificationCenter* center = &Start().Notifications();
    EXPECT_EQ(center->SendNotification(Note("last", 3600), "daily"), 2147483647);
    EXPECT_EQ(center->SendNotification(Note("wrapped", 3600), "daily"), 2);  // 1 is still kept
}
