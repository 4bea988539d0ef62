/*
 * Keeps scheduled notifications by id, marks them delivered when their time comes, and saves them
 * in the preferences so they outlast a restart. The constructor loads the saved list, mending or
 * dropping bad entries. Each later change to the kept notifications is followed by Store, which
 * rewrites the whole list. Delivery happens only in Tick, which has to be called regularly with
 * the wall-clock time, and here it means a log line and a new state.
 */
#include "engine/platform/LocalNotificationCenter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/data/JsonText.h"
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

// Seconds since 1970 on the wall clock, because saved fire times must keep their meaning across
// launches.
double NotificationCenter::Now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

LocalNotificationCenter::LocalNotificationCenter() { Load(); }
LocalNotificationCenter::~LocalNotificationCenter() = default;

void LocalNotificationCenter::RegisterChannel(const NotificationChannel& channel) {
    // A channel with the same id is replaced. Store does not write channels, so they have to be
    // registered again at each launch.
    channels_[channel.id] = channel;
    Log::Verbose("Notifications: channel " + channel.id + " registered");
}

std::vector<NotificationChannel> LocalNotificationCenter::Channels() const {
    std::vector<NotificationChannel> out;
    for (auto& [id, c] : channels_) out.push_back(c);
    return out;
}

void LocalNotificationCenter::Put(int id, const PlatformNotification& n, const std::string& channelId) {
    // An unknown channel only earns a warning; the notification is kept all the same.
    if (!channels_.count(channelId)) Log::Warning("Notifications: channel " + channelId + " was never registered");
    // Overwrites an entry with the same id and clears its delivered mark, so a delivered
    // notification can be scheduled again under its id.
    kept_[id] = Kept{n, channelId, false};
    Store();
    Log::Verbose("Notifications: \"" + n.title + "\" scheduled as " + std::to_string(id));
}

int LocalNotificationCenter::SendNotification(const PlatformNotification& n, const std::string& channelId) {
    // The ids run up to the int limit and then start again at 1, skipping ids still kept.
    if (nextId_ < 1) nextId_ = 1;
    while (kept_.count(nextId_)) nextId_ = nextId_ == std::numeric_limits<int>::max() ? 1 : nextId_ + 1;
    const int id = nextId_;
    // Moves on before Put, because the Store inside Put saves nextId_ too. With nextId_ 5 and ids
    // 5 and 6 kept, this one gets 7 and 8 is saved.
    nextId_ = id == std::numeric_limits<int>::max() ? 1 : id + 1;
    Put(id, n, channelId);
    return id;
}

// The caller's id is not checked against those in use and nextId_ stays as it is; the other
// overload skips the id while it is kept.
void LocalNotificationCenter::SendNotification(const PlatformNotification& n, const std::string& channelId, int id) {
    Put(id, n, channelId);
}

NotificationStatus LocalNotificationCenter::CheckScheduledStatus(int id) const {
    auto it = kept_.find(id);
    if (it == kept_.end()) return NotificationStatus::Unknown;
    // A repeating notification stays Scheduled after it fires, since Tick moves its time on and
    // does not set delivered.
    return it->second.delivered ? NotificationStatus::Delivered : NotificationStatus::Scheduled;
}

void LocalNotificationCenter::Cancel(int id) {
    // Delivered entries stay in kept_ until they are cancelled, so this also frees their ids. An
    // unknown id changes nothing and writes nothing.
    if (kept_.erase(id)) {
        Store();
        Log::Verbose("Notifications: " + std::to_string(id) + " cancelled");
    }
}

// The pointer leads into kept_: do not hold it past a Cancel of this id, and expect its contents
// to change when the id is sent again or a repeat fires.
const PlatformNotification* LocalNotificationCenter::Find(int id) const {
    auto it = kept_.find(id);
    return it == kept_.end() ? nullptr : &it->second.notification;
}

void LocalNotificationCenter::Tick(double wallNow) {
    if (!std::isfinite(wallNow)) return;
    // Limits the check to once a second, but lets a clock that was set back through. After a check
    // at 100.0, a call at 100.5 returns, while calls at 101.0 and 90.0 both go on.
    if (lastCheck_ >= 0 && wallNow - lastCheck_ < 1.0 && wallNow >= lastCheck_) return;
    lastCheck_ = wallNow;
    bool changed = false;
    for (auto& [id, k] : kept_) {
        if (k.delivered || k.notification.fireTime > wallNow) continue;
        Log::Info("Notification delivered: " + k.notification.title);
        PlatformNotification& n = k.notification;
        if (n.repeatInterval > 0) {
            // Repeats missed while the game was away are delivered once, as the platforms do;
            // the next fire time is reached in one step, however far back the saved one is.
            const double interval = std::max(n.repeatInterval, MinRepeatInterval);
            // The added 1 puts the next time strictly after now. With fireTime 1000, interval 60
            // and now 1130, floor(130 / 60) + 1 = 3, so the next is 1180; at exactly 1120 it is
            // 1180 as well.
            const double missed = std::floor((wallNow - n.fireTime) / interval) + 1;
            double next = n.fireTime + missed * interval;
            if (!(next > wallNow)) next = wallNow + interval;  // rounding far from the epoch
            n.fireTime = next;
        } else {
            k.delivered = true;
        }
        changed = true;
    }
    // One write after the loop covers however many notifications fell due.
    if (changed) Store();
}

// The key names here must match those Load reads; a renamed key would come back as a default, or
// for "id" drop the entry, when older data is loaded.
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

namespace {

using Json = nlohmann::json;

// Reads the saved fields of one kept notification; every field of the wrong type or out of its
// range is named in `problems` and keeps its default.
class SavedFields {
public:
    // Holds references only, so the JSON value and the problem list must outlive this object.
    SavedFields(const Json& j, std::vector<std::string>& problems) : j_(j), problems_(problems) {}

    std::string Text(const char* key) {
        const Json* v = Find(key);
        if (!v) return {};
        if (v->is_string()) return v->get<std::string>();
        Problem(key, "is not text");
        return {};
    }
    bool Flag(const char* key) {
        const Json* v = Find(key);
        if (!v) return false;
        if (v->is_boolean()) return v->get<bool>();
        Problem(key, "is not true or false");
        return false;
    }
    double Seconds(const char* key) {
        const Json* v = Find(key);
        if (!v) return 0;
        if (v->is_number() && std::isfinite(v->get<double>())) return v->get<double>();
        Problem(key, "is not a number");
        return 0;
    }
    std::optional<int> Whole(const char* key) {
        const Json* v = Find(key);
        if (!v) return std::nullopt;
        if (v->is_number_integer()) {
            // An unsigned value above the int64 limit is capped, because converting it could give
            // a negative number. The capped value then fails the range check below.
            const int64_t i = v->is_number_unsigned() && v->get<uint64_t>() > INT64_MAX ? INT64_MAX : v->get<int64_t>();
            if (i >= 1 && i <= std::numeric_limits<int>::max()) return static_cast<int>(i);
        }
        // Fractions, 1.0 included, also end here, since the parser keeps them as floating-point
        // numbers.
        Problem(key, "is not a whole number from 1 to " + std::to_string(std::numeric_limits<int>::max()));
        return std::nullopt;
    }
    std::optional<Color> Colour(const char* key) {
        const Json* v = Find(key);
        if (!v) return std::nullopt;
        if (v->is_array() && v->size() == 4) {
            float c[4];
            bool ok = true;
            for (size_t i = 0; i < 4 && ok; ++i) {
                ok = (*v)[i].is_number() && std::isfinite((*v)[i].get<double>());
                if (ok) c[i] = static_cast<float>((*v)[i].get<double>());
            }
            // Built only when all four numbers were read; the loop stops at the first bad one and
            // the partly filled array is not used.
            if (ok) return Color{c[0], c[1], c[2], c[3]};
        }
        Problem(key, "is not a colour of four numbers");
        return std::nullopt;
    }
    void Problem(const std::string& key, const std::string& what) { problems_.push_back(key + " " + what); }

private:
    const Json* Find(const char* key) const {
        auto it = j_.find(key);
        // A missing field and a null one are treated alike: the reader returns its default and no
        // problem is noted.
        return it == j_.end() || it->is_null() ? nullptr : &*it;
    }
    const Json& j_;
    std::vector<std::string>& problems_;
};

}  // namespace

void LocalNotificationCenter::Load() {
    const std::string text = PlayerPrefs::GetString(StoreKey);
    if (text.empty()) return;
    Json all;
    std::string error;
    // Unreadable text is not overwritten here; it stays in the preferences until the next Store
    // replaces it.
    if (!ParseJsonText(text, all, error) || !all.is_object()) {
        Log::Warning("Notifications: the kept notifications could not be read (" +
                     (error.empty() ? std::string("not a JSON object") : error) + "); starting with none");
        return;
    }
    bool repaired = false;
    std::vector<std::string> problems;
    {
        SavedFields top(all, problems);
        // Without a usable saved value nextId_ keeps its initial one. Ids that are already kept
        // are still skipped when the next is chosen.
        if (std::optional<int> next = top.Whole("nextId")) nextId_ = *next;
        const auto list = all.find("notifications");
        if (list != all.end() && !list->is_array()) top.Problem("notifications", "is not a list");
        if (!problems.empty()) {
            Log::Warning("Notifications: the kept list: " + problems.front() + "; it is read as far as it goes");
            repaired = true;
        }
    }
    const auto list = all.find("notifications");
    if (list == all.end() || !list->is_array()) {
        // There are no entries to read, but a problem found above is still mended in the saved
        // text.
        if (repaired) Store();
        return;
    }
    for (size_t index = 0; index < list->size(); ++index) {
        const Json& j = (*list)[index];
        // The list is shared by all entries, so it is emptied to keep one entry's problems out of
        // the next one's warning.
        problems.clear();
        const std::string label = "notification [" + std::to_string(index) + "]";
        if (!j.is_object()) {
            Log::Warning("Notifications: the kept " + label + " is not an object; it is dropped");
            repaired = true;
            continue;
        }
        SavedFields f(j, problems);
        const std::optional<int> id = f.Whole("id");
        // Without an id the entry could be neither looked up nor cancelled. The label uses the
        // list position, as there is no id to name.
        if (!id) {
            Log::Warning("Notifications: the kept " + label + " has no valid id; it is dropped");
            repaired = true;
            continue;
        }
        Kept k;
        k.channel = f.Text("channel");
        k.delivered = f.Flag("delivered");
        PlatformNotification& n = k.notification;
        n.title = f.Text("title");
        n.body = f.Text("body");
        // A missing or unreadable time becomes 0, so an undelivered entry falls due at the next
        // check in Tick.
        n.fireTime = f.Seconds("fireTime");
        n.repeatInterval = f.Seconds("repeatInterval");
        n.smallIcon = f.Text("smallIcon");
        n.largeIcon = f.Text("largeIcon");
        n.hasColor = f.Flag("hasColor");
        if (std::optional<Color> c = f.Colour("color")) n.color = *c;
        n.showTimestamp = f.Flag("showTimestamp");
        n.usesStopwatch = f.Flag("usesStopwatch");
        n.intentData = f.Text("intentData");
        if (n.fireTime < 0 || n.fireTime > LatestFireTime) {
            f.Problem("fireTime", "is outside the supported times");
            // The entry is kept with its time moved to the nearest limit; a negative time becomes
            // 0 and is due at once.
            n.fireTime = std::clamp(n.fireTime, 0.0, LatestFireTime);
        }
        if (n.repeatInterval < 0) {
            f.Problem("repeatInterval", "is negative; it fires once");
            n.repeatInterval = 0;
        } else if (n.repeatInterval > 0 && n.repeatInterval < MinRepeatInterval) {
            f.Problem("repeatInterval", "is under " + std::to_string(static_cast<int>(MinRepeatInterval)) +
                                            " s; it repeats every " +
                                            std::to_string(static_cast<int>(MinRepeatInterval)) + " s");
            // Tick applies the same minimum, which covers notifications sent during this run, as
            // Put stores their interval unchanged.
            n.repeatInterval = MinRepeatInterval;
        }
        // Has to run before the assignment below, which would make every id look like a duplicate.
        if (kept_.count(*id)) f.Problem("id", std::to_string(*id) + " is kept twice; the later one stays");
        if (!problems.empty()) {
            std::string all;
            for (const std::string& p : problems) all += (all.empty() ? "" : ", ") + p;
            Log::Warning("Notifications: the kept notification " + std::to_string(*id) + ": " + all);
            repaired = true;
        }
        kept_[*id] = std::move(k);
    }
    // What was mended is written back, so the warning is not repeated at every launch.
    if (repaired) Store();
}

}  // namespace engine
