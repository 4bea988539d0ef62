/*
 * Asks a store lookup address for the published version and offers an update when that version is
 * higher than the running one. StartCheck starts the routine, which sends the request, waits for
 * the reply and hands it to OnAnswer. OnAnswer checks the reply step by step, has both versions
 * parsed and compared, and only then shows the popup whose button opens the store page. Any step
 * that fails ends the check without a popup, so the player sees something only when an update is
 * on offer.
 */
#include "services/review/AppUpdateChecker.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/data/JsonText.h"
#include "engine/data/Registry.h"
#include "engine/platform/HttpClient.h"
#include "kit/ui/widgets/InfoPopup.h"

std::string AppUpdateChecker::RequestUrl() const {
    if (!appleStoreRequestURL.empty()) return appleStoreRequestURL;
    // The scheme and the path are added here, so storeHost has to be a bare host name.
    return "https://" + storeHost + "/lookup?id=" + storeId;
}

std::string AppUpdateChecker::StoreUrl() const {
    if (!appleStoreURL.empty()) return appleStoreURL;
    return "https://" + storeHost + "/us/app/apple-store/id" + storeId;
}

// Cuts the text at each dot and reads the pieces in order, giving up on the first bad one. "1.10"
// gives 1 and 10. "1." fails: after the dot, start is 2, the size of the text, so the last piece
// is empty. An empty text and "1..2" fail the same way.
std::optional<std::vector<long long>> AppUpdateChecker::ParseVersion(const std::string& text) {
    std::vector<long long> numbers;
    size_t start = 0;
    while (true) {
        const size_t dot = text.find('.', start);
        const size_t end = dot == std::string::npos ? text.size() : dot;
        long long value = 0;
        const char* first = text.data() + start;
        const char* last = text.data() + end;
        // Digits only: no sign, no blank, nothing the device's culture would read its own way.
        if (first == last || !std::all_of(first, last, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
        const auto [stop, error] = std::from_chars(first, last, value);
        // The piece is known to be digits by now, so what this still catches is a number too large
        // for long long.
        if (error != std::errc() || stop != last) return std::nullopt;
        numbers.push_back(value);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return numbers;
}

bool AppUpdateChecker::IsNewer(const std::vector<long long>& store, const std::vector<long long>& app) {
    const size_t count = std::max(store.size(), app.size());
    for (size_t i = 0; i < count; ++i) {
        // A missing part counts as 0, so "1.2" and "1.2.0" compare 0 with 0 at the third place and
        // come out equal.
        const long long s = i < store.size() ? store[i] : 0;
        const long long a = i < app.size() ? app[i] : 0;
        // The first difference decides and later parts are not looked at: "1.10" beats "1.2" at
        // the second part, 10 against 2.
        if (s != a) return s > a;
    }
    return false;
}

void AppUpdateChecker::StartCheck() { StartRoutine(CheckForUpdateIOS()); }

engine::Routine AppUpdateChecker::CheckForUpdateIOS() {
    const std::string url = RequestUrl();
    // The part after the last slash, used as a prefix for the log lines: "lookup?id=" and the id
    // for the built address. Without a slash, rfind gives npos, adding 1 wraps it to 0, and the
    // whole address is used.
    const std::string page = url.substr(url.rfind('/') + 1);
    engine::HttpClient* client = engine::HttpClient::Current();
    if (!client) {
        engine::Log::Warning(page + ": Error: no HTTP client in this run");
        co_return;
    }
    // The answer lands in state shared with the request, so nothing dangles when this routine
    // ends early (its host gone): the request then finishes alone and is dropped.
    struct Answer {
        bool done = false;
        engine::HttpResponse response;
    };
    auto answer = std::make_shared<Answer>();
    client->Get(url, [answer](engine::HttpResponse response) {
        // The response is stored before the flag is raised, because the wait looks at the flag
        // alone.
        answer->response = std::move(response);
        answer->done = true;
    });
    // The frame's `answer` keeps the state alive while the wait reads it.
    const Answer* waiting = answer.get();
    co_await engine::WaitUntil([waiting] { return waiting->done; });
    const engine::HttpResponse& r = answer->response;
    // The result travels as a plain int and OnAnswer casts it back, which keeps the HTTP client's
    // types out of the header.
    OnAnswer(page, static_cast<int>(r.result), r.error, r.body);
}

void AppUpdateChecker::OnAnswer(const std::string& page, int result, const std::string& error, const std::string& body) {
    switch (static_cast<engine::HttpResult>(result)) {
        case engine::HttpResult::ProtocolError: engine::Log::Warning(page + ": HTTP Error: " + error); return;
        case engine::HttpResult::ConnectionError:
        case engine::HttpResult::DataProcessingError: engine::Log::Warning(page + ": Error: " + error); return;
        case engine::HttpResult::Success: break;
    }
    nlohmann::json root;
    std::string parseError;
    if (!engine::ParseJsonText(body, root, parseError) || !root.is_object()) {
        engine::Log::Warning(page + ": the store's answer is not a JSON object; no update");
        return;
    }
    const auto count = root.find("resultCount");
    if (count == root.end() || !count->is_number()) {
        engine::Log::Warning(page + ": the store's answer has no \"resultCount\" number; no update");
        return;
    }
    // No entry for this id is an ordinary answer, so it ends the check without a warning.
    if (count->get<double>() <= 0) return;
    const nlohmann::json* versionNode = nullptr;
    // The tests run left to right and stop at the first failure, so element 0 is read only once
    // the array is known to hold one.
    if (const auto results = root.find("results");
        results != root.end() && results->is_array() && !results->empty() && (*results)[0].is_object()) {
        const nlohmann::json& first = (*results)[0];
        // This points into root and is valid only while root lives; the text is copied out below.
        if (const auto it = first.find("version"); it != first.end() && it->is_string()) versionNode = &*it;
    }
    if (!versionNode) {
        engine::Log::Warning(page + ": the store's answer has no \"results\"[0].\"version\" text; no update");
        return;
    }
    const std::string storeText = versionNode->get<std::string>();
    const std::string appText = engine::Application::Version();
    engine::Log::Info("Store version: " + storeText + " | App version: " + appText);
    const auto store = ParseVersion(storeText);
    const auto app = ParseVersion(appText);
    if (!store || !app) {
        engine::Log::Warning(page + ": a version does not read as dot-separated numbers (store \"" + storeText + "\", app \"" +
                             appText + "\"); no update");
        return;
    }
    // An equal or older store version ends here without a warning; the info line above has already
    // logged both.
    if (!IsNewer(*store, *app)) return;
    InfoPopup* popup = InfoPopup::Instance();
    if (!popup) {
        engine::Log::Warning("AppUpdateChecker: the scene has no info popup to offer the update");
        return;
    }
    // The button's action runs after this function has returned, so it carries its own copy of the
    // address and does not need this component to be alive still.
    const std::string storeUrl = StoreUrl();
    popup->Display(messageTitleString.GetLocalizedString(), messageString.GetLocalizedString(),
                   updateBtnLabel.GetLocalizedString(), [storeUrl] { engine::Application::OpenURL(storeUrl); },
                   notNowBtnLabel.GetLocalizedString(), [] {}, true);
}

ENGINE_REGISTER(AppUpdateChecker) {
    using T = AppUpdateChecker;
    type.Name("AppUpdateChecker")
        .Base<engine::Component>()
        .Field("appleStoreRequestURL", &T::appleStoreRequestURL, "the lookup endpoint; empty: made from host and id")
        .Field("appleStoreURL", &T::appleStoreURL, "the store page; empty: made from host and id")
        .Field("messageTitleString", &T::messageTitleString)
        .Field("messageString", &T::messageString)
        .Field("updateBtnLabel", &T::updateBtnLabel)
        .Field("notNowBtnLabel", &T::notNowBtnLabel)
        .Field("storeHost", &T::storeHost, "the store's host (a setting)")
        .Field("storeId", &T::storeId, "the game's id in the store (a setting)")
        .Method("StartCheck", &T::StartCheck);
}
