#include "engine/platform/LocalNotificationCenter.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/PlatformServices.h"
#include "engine/prefs/PlayerPrefs.h"

namespace engine {

namespace {
NotificationCenter* g_notifications = nullptr;
}

NotificationCenter* NotificationCenter::Current() {
    if (!g_notifications) EnsurePlatformServices();
    return g_notifications;
}
void NotificationCenter::Install(NotificationCenter* center) { g_notifications = center; }
NotificationCenter* NotificationCenter::Installed() { return g_notifications; }

double NotificationCenter::Now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

LocalNotificationCenter::LocalNotificationCenter() { Load(); }
LocalNotificationCenter::~LocalNotificationCenter() = default;

void LocalNotificationCenter::RegisterChannel(const NotificationChannel& channel) {
    channels_[channel.id] = channel;
    Log::Verbose("Notifications: channel " + channel.id + " registered");
}

std::vector<NotificationChannel> LocalNotificationCenter::Channels() const {
    std::vector<NotificationChannel> out;
    for (auto& [id, c] : channels_) out.push_back(c);
    return out;
}

void LocalNotificationCenter::Put(int id, const PlatformNotification& n, const std::string& channelId) {
    if (!channels_.count(channelId)) Log::Warning("Notifications: channel " + channelId + " was never registered");
    kept_[id] = Kept{n, channelId, false};
    Store();
    Log::Verbose("Notifications: \"" + n.title + "\" scheduled as " + std::to_string(id));
}

int LocalNotificationCenter::SendNotification(const PlatformNotification& n, const std::string& channelId) {
    while (kept_.count(nextId_)) ++nextId_;
    int id = nextId_++;
    Put(id, n, channelId);
    return id;
}

void LocalNotificationCenter::SendNotification(const PlatformNotification& n, const std::string& channelId, int id) {
    Put(id, n, channelId);
}

NotificationStatus LocalNotificationCenter::CheckScheduledStatus(int id) const {
    auto it = kept_.find(id);
    if (it == kept_.end()) return NotificationStatus::Unknown;
    return it->second.delivered ? NotificationStatus::Delivered : NotificationStatus::Scheduled;
}

void LocalNotificationCenter::Cancel(int id) {
    if (kept_.erase(id)) {
        Store();
        Log::Verbose("Notifications: " + std::to_string(id) + " cancelled");
    }
}

const PlatformNotification* LocalNotificationCenter::Find(int id) const {
    auto it = kept_.find(id);
    return it == kept_.end() ? nullptr : &it->second.notification;
}

void LocalNotificationCenter::Tick(double wallNow) {
    if (lastCheck_ >= 0 && wallNow - lastCheck_ < 1.0 && wallNow >= lastCheck_) return;
    lastCheck_ = wallNow;
    bool changed = false;
    for (auto& [id, k] : kept_) {
        if (k.delivered || k.notification.fireTime > wallNow) continue;
        Log::Info("Notification delivered: " + k.notification.title);
        if (k.notification.repeatInterval > 0) {
            while (k.notification.fireTime <= wallNow) k.notification.fireTime += k.notification.repeatInterval;
        } else {
            k.delivered = true;
        }
        changed = true;
    }
    if (changed) Store();
}

void LocalNotificationCenter::Store() const {
    nlohmann::json list = nlohmann::json::array();
    for (auto& [id, k] : kept_) {
        const auto& n = k.notification;
        list.push_back({{"id", id},
                        {"channel", k.channel},
                        {"delivered", k.delivered},
                        {"title", n.title},
                        {"body", n.body},
                        {"fireTime", n.fireTime},
                        {"repeatInterval", n.repeatInterval},
                        {"smallIcon", n.smallIcon},
                        {"largeIcon", n.largeIcon},
                        {"hasColor", n.hasColor},
                        {"color", {n.color.r, n.color.g, n.color.b, n.color.a}},
                        {"showTimestamp", n.showTimestamp},
                        {"usesStopwatch", n.usesStopwatch},
                        {"intentData", n.intentData}});
    }
    nlohmann::json all = {{"nextId", nextId_}, {"notifications", list}};
    PlayerPrefs::SetString(StoreKey, all.dump());
}

void LocalNotificationCenter::Load() {
    std::string text = PlayerPrefs::GetString(StoreKey);
    if (text.empty()) return;
    auto all = nlohmann::json::parse(text, nullptr, false);
    if (!all.is_object()) {
        Log::Warning("Notifications: the kept notifications could not be read; starting with none");
        return;
    }
    try {
    nextId_ = all.value("nextId", 1);
    for (auto& j : all.value("notifications", nlohmann::json::array())) {
        if (!j.is_object() || !j.contains("id")) continue;
        Kept k;
        k.channel = j.value("channel", "");
        k.delivered = j.value("delivered", false);
        auto& n = k.notification;
        n.title = j.value("title", "");
        n.body = j.value("body", "");
        n.fireTime = j.value("fireTime", 0.0);
        n.repeatInterval = j.value("repeatInterval", 0.0);
        n.smallIcon = j.value("smallIcon", "");
        n.largeIcon = j.value("largeIcon", "");
        n.hasColor = j.value("hasColor", false);
        if (auto c = j.value("color", nlohmann::json::array()); c.is_array() && c.size() == 4)
            n.color = Color{c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c[3].get<float>()};
        n.showTimestamp = j.value("showTimestamp", false);
        n.usesStopwatch = j.value("usesStopwatch", false);
        n.intentData = j.value("intentData", "");
        kept_[j["id"].get<int>()] = k;
    }
    } catch (const nlohmann::json::exception& e) {
        Log::Warning(std::string("Notifications: a kept notification could not be read: ") + e.what());
    }
}

}  // namespace engine
