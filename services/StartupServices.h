#pragma once
// StartupServices: the root of the start-up objects that live as long as the process (analytics,
// remote config, the outside SDKs' start-up, the launch clock). The splash scene places the
// "StartupServices" template; the first copy keeps itself through every scene load, and a later
// copy (the splash scene loaded again) switches itself off before its services wake and is
// destroyed, so each service exists once.

#include "engine/core/Component.h"

class StartupServices : public engine::Component {
public:
    // The copy that lives for the process; null before the splash has placed it.
    static engine::Handle<StartupServices> Instance;

    void Awake() override;
    void OnDestroy() override;
};
