/*
 * Schedules local notifications and ties a configured set of them to the application's focus.
 * Initialize runs as a launch hook: it fetches the settings, creates the bridge object that
 * forwards focus changes, registers the channels and loads the mute flag. OnApplicationFocus then
 * schedules the closing set on focus loss and cancels what is pending on focus gain, using ids
 * worked out from list positions. State is static and shared, and a null settings handle marks the
 * service as idle.
 */
#include "kit/notifications/NotificationsManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Launch.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/core/GameReset.h"
#include "kit/core/NorvoDebugger.h"
#include "kit/core/NorvoSettings.h"

namespace NorvoKit::MobileNotifications {

namespace {
constexpr const char* kLogger = "Notifications Manager";
}

engine::Handle<MobileNotificationsSettings> NotificationsManager::settings;
bool NotificationsManager::muteNotifications = false;
int NotificationsManager::closingNotificationsStartID = 10000;
engine::Handle<NotificationsMonoBridge> NotificationsManager::bridge;
engine::Event<bool> NotificationsManager::OnMuteChanged;

namespace {
// The game-reset listener of the current launch (a second launch replaces it).
engine::ListenerId resetListener = 0;
}  // namespace

void NotificationsManager::Initialize() {
    // A fresh launch (tests launch more than once per process).
    if (NotificationsMonoBridge* old = bridge.Get()) old->OnApplicationFocusAction = nullptr;
    // An old bridge object may still exist, but with its action cleared it ignores focus changes.
    // Dropping the handle also leaves bridge null if this launch turns out idle.
    bridge = nullptr;
    settings = NorvoSettings::GetSettings<MobileNotificationsSettings>();
    if (!settings || !settings->Enabled) {
        // A disabled module is treated like a missing one, so the other methods need only test the
        // handle and not Enabled.
        settings = nullptr;
        return;
    }
    engine::World* world = engine::World::Current();
    if (world) {
        engine::GameObject* holder = world->CreateObject("Notifications Bridge");
        NotificationsMonoBridge* component = holder->AddComponent<NotificationsMonoBridge>();
        // The bridge checks for an empty action before calling it, so a focus change that arrives
        // before this assignment is ignored.
        component->OnApplicationFocusAction = &NotificationsManager::OnApplicationFocus;
        // The hook runs before the first scene loads, so the holder has to outlast that load for
        // focus changes to keep arriving.
        world->SurviveLoads(holder);
        bridge = component;
    }
    // Channels are registered here because ScheduleNotification later passes just a channel id,
    // without name or description.
    if (engine::NotificationCenter* center = engine::NotificationCenter::Current())
        for (const NotificationChannelAndroid& channel : settings->Channels)
            center->RegisterChannel(
                {channel.Id, channel.Name, channel.Description, engine::NotificationImportance::Default});
    // A stored choice wins over the module's default. With MutedByDefault true and nothing stored
    // the value is 1, so muted; a stored 0 keeps notifications on.
    muteNotifications = engine::PlayerPrefs::GetInt(kMuteKey, settings->MutedByDefault ? 1 : 0) == 1;
    // Removing the previous listener first keeps repeated launches in one process from stacking up
    // calls to OnGameReset.
    NorvoKit::GameReset::OnGameReset.RemoveListener(resetListener);
    resetListener = NorvoKit::GameReset::OnGameReset.AddListener(&NotificationsManager::OnGameReset);
}

// Reads the flag again by the same rule as Initialize. It writes nothing back and does not raise
// OnMuteChanged. While the service is idle the flag keeps its value.
void NotificationsManager::OnGameReset() {
    if (const MobileNotificationsSettings* s = settings.Get())
        muteNotifications = engine::PlayerPrefs::GetInt(kMuteKey, s->MutedByDefault ? 1 : 0) == 1;
}

void NotificationsManager::IsMuted(bool muted) {
    muteNotifications = muted;
    engine::PlayerPrefs::SetInt(kMuteKey, muted ? 1 : 0);
    // Raised last, so a listener that calls IsMuted() or reads the preference already finds the
    // new choice.
    OnMuteChanged.Invoke(muted);
}

void NotificationsManager::OnApplicationFocus(bool hasFocus) {
    const MobileNotificationsSettings* s = settings.Get();
    engine::NotificationCenter* center = engine::NotificationCenter::Current();
    // Leaving here without a platform service also avoids one error line per closing notification
    // from ScheduleNotification.
    if (!s || !center) return;
    const auto& closing = s->ClosingNotifications;
    if (!hasFocus) {
        if (muteNotifications) return;
        for (size_t i = 0; i < closing.size(); ++i) {
            // The id is the start id plus the list index, so the third entry gets 10002. The same
            // sum finds it again on focus gain, which relies on the list keeping its order in
            // between. Fixed ids also mean that repeated focus losses replace the earlier set
            // instead of adding to it.
            ScheduleNotification(closing[i], closingNotificationsStartID + static_cast<int>(i));
            NorvoDebugger::Log(kLogger, "Scheduled a closing notification (" + closing[i].Title + ")",
                               NorvoDebugger::LogType::Verbose);
        }
        return;
    }
    // Whether muted or not: a choice made while away must not leave reminders behind.
    for (size_t i = 0; i < closing.size(); ++i) {
        const int id = closingNotificationsStartID + static_cast<int>(i);
        // Entries with a different status, such as ones never scheduled because the player was
        // muted, are skipped without a log line.
        if (center->CheckScheduledStatus(id) == engine::NotificationStatus::Scheduled) {
            center->Cancel(id);
            NorvoDebugger::Log(kLogger,
                               "Found a notification that is scheduled (" + closing[i].Title + ") and canceled it.",
                               NorvoDebugger::LogType::Verbose);
        }
    }
}

// Translates the authored notification into the platform's form and sends it. Subtitle is not
// copied, and optional parts are filled in only when their switch is set.
int NotificationsManager::ScheduleNotification(const Notification& notification,
                                               std::optional<int> customNotificationID) {
    engine::NotificationCenter* center = engine::NotificationCenter::Current();
    if (!center) {
        NorvoDebugger::Log(kLogger, "No notification service; \"" + notification.Title + "\" was not scheduled.",
                           NorvoDebugger::LogType::Error);
        return -1;
    }
    engine::PlatformNotification n;
    n.title = notification.Title;
    n.body = notification.Body;
    // The platform takes a point in time and not a delay: if Now() gives 1000 and the delay counts
    // 3600, fireTime is 4600.
    n.fireTime = engine::NotificationCenter::Now() + static_cast<double>(notification.DeliverAfter.TimeSpan().count());
    n.smallIcon = notification.SmallIcon;
    n.largeIcon = notification.LargeIcon;
    if (notification.SetColor) {
        n.hasColor = true;
        n.color = notification.Color;
    }
    // Without Repeat an authored RepeatInterval has no effect, and the platform field keeps its
    // default.
    if (notification.Repeat) n.repeatInterval = static_cast<double>(notification.RepeatInterval.TimeSpan().count());
    n.intentData = notification.IntentData;
    // At most one of the two time displays is switched on; None leaves both at their defaults.
    if (notification.TimeStyle == NotificationTimeStyle::Stopwatch) n.usesStopwatch = true;
    else if (notification.TimeStyle == NotificationTimeStyle::TimeStamp) n.showTimestamp = true;
    if (customNotificationID) {
        center->SendNotification(n, notification.Channel, *customNotificationID);
        // The caller already knows the id. Since -1 is also the result without a service, it does
        // not tell success from failure when an explicit id was given.
        return -1;
    }
    return center->SendNotification(n, notification.Channel);
}

namespace {
// Initialised for its side effect: the hook is registered during static initialisation, before the
// launch stages run.
[[maybe_unused]] const bool registered = engine::LaunchHooks::Register(
    engine::LaunchStage::BeforeSceneLoad, &NotificationsManager::Initialize, "NotificationsManager.Initialize");
}

}  // namespace NorvoKit::MobileNotifications

ENGINE_REGISTER(NorvoKit::MobileNotifications::NotificationChannelAndroid) {
    using C = NorvoKit::MobileNotifications::NotificationChannelAndroid;
    type.Name("NorvoKit.MobileNotifications.NotificationChannelAndroid")
        .Field("Id", &C::Id, "channel id notifications name")
        .Field("Name", &C::Name, "channel name the player sees")
        .Field("Description", &C::Description, "channel description the player sees");
}
ENGINE_REGISTER(NorvoKit::MobileNotifications::Notification) {
    using N = NorvoKit::MobileNotifications::Notification;
    // The names and numbers repeat NotificationTimeStyle by hand, so a style added to the enum
    // needs an entry here too.
    engine::Registry::DefineEnum<NorvoKit::MobileNotifications::NotificationTimeStyle>(
        "NorvoKit.MobileNotifications.NotificationTimeStyle", {{"None", 0}, {"TimeStamp", 1}, {"Stopwatch", 2}});
    type.Name("NorvoKit.MobileNotifications.Notification")
        .Field("Title", &N::Title, "first line")
        .Field("Body", &N::Body, "text under the title")
        .Field("Subtitle", &N::Subtitle, "not sent on this platform")
        .Field("Channel", &N::Channel, "id of the channel it is sent on")
        .Field("DeliverAfter", &N::DeliverAfter, "delay from the moment it is scheduled")
        .Field("SmallIcon", &N::SmallIcon, "small icon name")
        .Field("LargeIcon", &N::LargeIcon, "large icon name")
        .Field("TimeStyle", &N::TimeStyle, "None, TimeStamp or Stopwatch")
        .Field("SetColor", &N::SetColor, "use Color as the notification's colour")
        .Field("Color", &N::Color, "the notification's colour")
        .Field("Repeat", &N::Repeat, "fire again every RepeatInterval")
        .Field("RepeatInterval", &N::RepeatInterval, "time between repeats")
        .Field("IntentData", &N::IntentData, "text handed back when the player opens the game from it");
}
// Channels and ClosingNotifications are lists of the two types registered above.
ENGINE_REGISTER(NorvoKit::MobileNotifications::MobileNotificationsSettings) {
    using S = NorvoKit::MobileNotifications::MobileNotificationsSettings;
    type.Name("NorvoKit.MobileNotifications.MobileNotificationsSettings")
        .Base<NorvoKit::SettingsModule>()
        .Field("Enabled", &S::Enabled, "the service runs only when true")
        .Field("MutedByDefault", &S::MutedByDefault, "a player who never chose starts muted")
        .Field("Channels", &S::Channels, "channels registered at launch")
        .Field("ClosingNotifications", &S::ClosingNotifications, "scheduled at each focus loss, cancelled at focus gain");
}
