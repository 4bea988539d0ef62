/*
 * Keeps the process-wide data path, quit request and playing flag, and passes focus, pause and
 * quit notices on to the listeners and the preference store.
 */
#include "engine/core/Application.h"

#include "engine/audio/Haptics.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"

namespace engine {
namespace {
std::string g_dataPath = ".";
bool g_quit = false;
bool g_playing = false;
}  // namespace

Event<bool> Application::focusChanged;
Event<bool> Application::pauseChanged;
Event<> Application::quitting;

const std::string& Application::Version() {
    static const std::string version = "0.1.0";
    return version;
}

bool Application::IsPlaying() { return g_playing; }

bool Application::IsDebugBuild() {
#if defined(ARENA_DEBUG_BUILD)
    return true;
#else
    return false;
#endif
}
void Application::SetPlaying(bool playing) { g_playing = playing; }
// Returns a reference to the stored string, so a caller that holds on to it sees a later change of
// path.
const std::string& Application::PersistentDataPath() { return g_dataPath; }
void Application::SetPersistentDataPath(std::string path) { g_dataPath = std::move(path); }
void Application::OpenURL(const std::string& url) { Log::Info("Open URL: " + url); }
// Sets a flag to be polled through QuitRequested and stops nothing itself; `quitting` is raised
// separately, by NotifyQuitting.
void Application::Quit() { g_quit = true; }
bool Application::QuitRequested() { return g_quit; }
// Listeners save their state first; the store then makes it durable at once.
void Application::NotifyFocus(bool hasFocus) {
    focusChanged.Invoke(hasFocus);
    // Gaining focus reaches the listeners but writes nothing.
    if (!hasFocus) PlayerPrefs::Save();
}
void Application::NotifyPause(bool paused) {
    pauseChanged.Invoke(paused);
    if (paused) PlayerPrefs::Save();
}
void Application::NotifyQuitting() {
    quitting.Invoke();
    PlayerPrefs::Save();
}

void Application::ResetForTests() {
    // The playing flag and the data path are not reset here and carry over.
    g_quit = false;
    Haptics::SetEnabled(true);
    focusChanged.RemoveAllListeners();
    pauseChanged.RemoveAllListeners();
    quitting.RemoveAllListeners();
}

}  // namespace engine
