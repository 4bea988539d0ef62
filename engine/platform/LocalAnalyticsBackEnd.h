#pragma once
// The analytics back end's local stand-in. Its dependency check runs on a worker thread and ends,
// after the delay its settings give, with the status they give ("Available" by default); the
// completion is handed to the main thread through the platform's queue. Events that pass (the
// check passed and collection is on) are appended as JSON lines to a file in the save folder:
//   {"frame": 12, "time": 0.2, "event": "level_start_01", "parameters": {"Attempt": 1, ...}}
// where "time" is seconds of real time since start. Events that do not pass are logged at
// Verbose level and dropped, as the real back end drops what it cannot send.

#include <memory>
#include <thread>

#include "engine/platform/AnalyticsBackEnd.h"

namespace engine {

class MainThreadQueue;

class LocalAnalyticsBackEnd : public AnalyticsBackEnd {
public:
    LocalAnalyticsBackEnd(std::unique_ptr<AnalyticsSettings> settings, MainThreadQueue& queue);
    ~LocalAnalyticsBackEnd() override;

    void CheckAndFixDependencies(std::function<void(DependencyStatus)> onMainThread) override;
    bool IsAvailable() const override { return available_; }
    void SetAnalyticsCollectionEnabled(bool enabled) override;
    bool IsCollectionEnabled() const override { return collection_; }
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;

    // The file events are appended to; empty when there is no save folder.
    std::string EventsPath() const;
    // The thread the last dependency check ran on (for tests of the hand-over).
    std::thread::id LastCheckThread() const { return checkThread_; }

private:
    std::unique_ptr<AnalyticsSettings> settings_;
    MainThreadQueue& queue_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool available_ = false;
    bool collection_ = true;
    std::thread::id checkThread_;
};

}  // namespace engine
