/*
 * Turns the game's reports into flat JSON records and holds the process-wide pointer through which
 * the rest of the program reaches the publisher SDK. A report method starts its record with Head,
 * adds its own fields in the order they should appear in the line, and passes the result to Write,
 * which logs it and appends it to the records file when there is a path for one. Switching the
 * debugger entry is logged but leaves no record.
 */
#include "engine/platform/LocalPublisherSdk.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/JsonLines.h"
#include "engine/platform/PlatformServices.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
PublisherSdk* g_publisher = nullptr;

nlohmann::ordered_json Data(const std::vector<AnalyticsParameter>& values) {
    // Starting from an explicit object makes an empty parameter list come out as {}; a
    // default-constructed JSON value would come out as null.
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    // Visiting the variant stores the held type itself, so a number stays a number and is not
    // turned into text. If two parameters share a name, the later value replaces the earlier one.
    for (const AnalyticsParameter& p : values) std::visit([&](const auto& v) { data[p.name] = v; }, p.value);
    return data;
}
}  // namespace

const char* PublisherAdEventName(PublisherAdEvent event) {
    switch (event) {
        case PublisherAdEvent::Show: return "show";
        case PublisherAdEvent::Start: return "start";
        case PublisherAdEvent::Collect: return "collect";
        case PublisherAdEvent::End: return "end";
        case PublisherAdEvent::Click: return "click";
    }
    // Reached only by a value outside the enumerators, such as a cast integer. Leaving out a
    // default case lets compilers warn when a new enumerator has no name here.
    return "show";
}

const char* PublisherLevelEventName(PublisherLevelEvent event) {
    switch (event) {
        case PublisherLevelEvent::Start: return "start";
        case PublisherLevelEvent::Restart: return "restart";
        case PublisherLevelEvent::Complete: return "complete";
        case PublisherLevelEvent::Fail: return "fail";
        case PublisherLevelEvent::Abandon: return "abandon";
    }
    return "start";
}

PublisherSdk* PublisherSdk::Current() {
    // The services are set up on first use, so callers need no start-up order. Installed() reads
    // the same pointer without triggering that set-up.
    if (!g_publisher) EnsurePlatformServices();
    return g_publisher;
}
// Only the raw pointer is kept: whoever installs an SDK must keep it alive, and install another or
// null before destroying it.
void PublisherSdk::Install(PublisherSdk* sdk) { g_publisher = sdk; }
PublisherSdk* PublisherSdk::Installed() { return g_publisher; }

LocalPublisherSdk::LocalPublisherSdk(std::unique_ptr<PublisherSettings> settings) : settings_(std::move(settings)) {}

std::string LocalPublisherSdk::RecordsPath() const {
    const std::string& save = Application::PersistentDataPath();
    // An empty result means there is nowhere to write, either because no save folder is known or
    // because the settings name no file.
    if (save.empty() || settings_->recordsFile.empty()) return {};
    return (std::filesystem::path(save) / settings_->recordsFile).string();
}

namespace {
void Write(const LocalPublisherSdk& sdk, nlohmann::ordered_json record) {
    Log::Verbose("Publisher SDK: " + record.dump());
    // The path is worked out again for each record, so reports made before the save folder is
    // known are only logged and later ones reach the file.
    if (auto path = sdk.RecordsPath(); !path.empty()) AppendJsonLine(path, record);
}
// The ordered JSON type keeps insertion order, so frame and kind lead each line.
nlohmann::ordered_json Head(const char* kind) { return {{"frame", Time::FrameCount()}, {"kind", kind}}; }
}  // namespace

void LocalPublisherSdk::ReportGameStart() { Write(*this, Head("gameStart")); }

void LocalPublisherSdk::ReportRewardedVideo(PublisherAdEvent event, const std::string& placement,
                                            const std::string& network, const std::vector<AnalyticsParameter>& data) {
    auto r = Head("rewarded");
    r["event"] = PublisherAdEventName(event);
    r["placement"] = placement;
    r["network"] = network;
    r["data"] = Data(data);
    Write(*this, r);
}

void LocalPublisherSdk::ReportInterstitial(PublisherAdEvent event, const std::string& placement,
                                           const std::string& network, const std::vector<AnalyticsParameter>& data) {
    auto r = Head("interstitial");
    r["event"] = PublisherAdEventName(event);
    r["placement"] = placement;
    r["network"] = network;
    r["data"] = Data(data);
    Write(*this, r);
}

void LocalPublisherSdk::ReportLevel(PublisherLevelEvent event, int level, int attempt, const std::string& missionType,
                                    const std::string& missionName, const std::vector<AnalyticsParameter>& data) {
    auto r = Head("level");
    r["event"] = PublisherLevelEventName(event);
    r["level"] = level;
    r["attempt"] = attempt;
    r["missionType"] = missionType;
    r["missionName"] = missionName;
    r["data"] = Data(data);
    Write(*this, r);
}

void LocalPublisherSdk::ReportShopEntered(const std::string& shopName, const std::string& shopId,
                                          const std::string& shopType) {
    auto r = Head("shop");
    r["name"] = shopName;
    r["id"] = shopId;
    r["type"] = shopType;
    Write(*this, r);
}

void LocalPublisherSdk::ReportOptions(const std::string& action, const std::string& option) {
    auto r = Head("options");
    r["action"] = action;
    r["option"] = option;
    Write(*this, r);
}

void LocalPublisherSdk::SetDebuggerVisible(bool visible) {
    debuggerVisible_ = visible;
    Log::Info(visible ? "Publisher SDK: debugger entry shown" : "Publisher SDK: debugger entry hidden");
}

void LocalPublisherSdk::CustomEvent(const std::string& name, const std::vector<AnalyticsParameter>& values) {
    auto r = Head("custom");
    // The event's name sits beside the data object, so a parameter that is itself called "name"
    // cannot overwrite it.
    r["name"] = name;
    r["data"] = Data(values);
    Write(*this, r);
}

}  // namespace engine
