#pragma once
// AnalyticsManager: the game's analytics, one component of the start-up objects that lives as long
// as the process. Before any record may go to the analytics back end, the back end has to pass its
// dependency check-and-fix; the remote-config handler waits for the same check, since both stand
// behind it. This class holds that start-up: the shared instance (the first one created), the flag
// that gates every back-end record, and the event that tells the check has ended. The game events
// themselves (level starts, ads watched...) are operations added on top of LogEventToBackEnd.
//
// Main thread only: the check runs on the back end's worker and its outcome is handed back to the
// main thread by the platform before this class sees it.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/platform/AnalyticsBackEnd.h"

class AnalyticsManager : public engine::Component {
public:
    // The shared instance: the first one created; null until then and once it is destroyed.
    static engine::Handle<AnalyticsManager> Instance;

    // The dependency check passed: records go to the back end only while this is set.
    bool backEndInitialized = false;
    // Raised once, on the main thread, when the dependency check has ended, passed or not. A
    // listener that joins later is not called: test IsDepCheckComplete() first.
    engine::Event<> OnBackEndDepCheckComplete;

    // Becomes the shared instance when there is none, and starts the dependency check.
    void Awake() override;
    void OnDestroy() override;

    // The dependency check passed.
    bool IsBackEndInitialized() const { return backEndInitialized; }
    // The dependency check has ended (passed or failed) and its event was raised.
    bool IsDepCheckComplete() const { return depCheckComplete; }
    // Sends one record to the back end when it is initialised; otherwise drops it (nothing is queued).
    void LogEventToBackEnd(const std::string& name, const std::vector<engine::AnalyticsParameter>& parameters);

private:
    void OnDependencyCheck(engine::DependencyStatus status);

    bool depCheckComplete = false;
};
