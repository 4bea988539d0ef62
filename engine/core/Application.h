#pragma once
// Facts about the running application and its life events: focus, pause, quit.

#include <string>

#include "engine/core/Event.h"

namespace engine {

class Application {
public:
    static const std::string& Version();
    static std::string Platform() { return "Desktop"; }
    static bool IsEditor() { return false; }
    // True in Debug builds only: the switch for developer screens (the developer menu, developer
    // options, test panels), which never ship in a release.
    static bool IsDebugBuild();
    static bool IsPlaying();
    // The save folder: preferences, the engine log, service logs.
    static const std::string& PersistentDataPath();
    static void SetPersistentDataPath(std::string path);
    // There is no browser on the target: the request is logged.
    static void OpenURL(const std::string& url);
    // Asks the frame loop to stop after this frame.
    static void Quit();
    static bool QuitRequested();

    // Raised by the presenter (window focus, minimise) and by the runtime (quit).
    static void NotifyFocus(bool hasFocus);
    static void NotifyPause(bool paused);
    static void NotifyQuitting();

    static Event<bool> focusChanged;   // true when focus is gained
    static Event<bool> pauseChanged;   // true when paused
    static Event<> quitting;

    static void SetPlaying(bool playing);
    static void ResetForTests();
};

}  // namespace engine
