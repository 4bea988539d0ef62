#pragma once
// The HTTP client's local stand-in. It answers like the services the game asks:
//   - "/api/ip" (the world clock of the caller's place) with the device clock at the settings'
//     zone offset: {"datetime": "2026-12-26T22:03:04.123456+01:00", "utc_offset": "+01:00",
//     "unixtime": ..., ...};
//   - any other path from the settings' canned replies (path, optional query, status, body),
//     which also take precedence over the clock answer, so tests can serve odd replies;
//   - anything else with a 404.
// Answers arrive after the settings' delay of real time; a failure mode in the settings makes
// every request end with that failure. Every request is logged.

#include <chrono>
#include <functional>
#include <memory>

#include "engine/platform/HttpClient.h"
#include "engine/platform/PlatformSettings.h"

namespace engine {

class MainThreadQueue;

class LocalHttpClient : public HttpClient {
public:
    LocalHttpClient(std::unique_ptr<HttpSettings> settings, MainThreadQueue& queue);
    ~LocalHttpClient() override;

    void Get(const std::string& url, std::function<void(HttpResponse)> done) override;

    // The answer a request gets, without the delay (the settings' failure mode included).
    HttpResponse Answer(const std::string& url) const;

    // The device clock the "/api/ip" answer reads; tests replace it (null: the system clock).
    std::function<std::chrono::system_clock::time_point()> clock;

    HttpSettings& Settings() { return *settings_; }
    int Requests() const { return requests_; }

private:
    std::unique_ptr<HttpSettings> settings_;
    MainThreadQueue& queue_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int requests_ = 0;
};

}  // namespace engine
