#include "engine/core/Application.h"

#include "engine/core/Log.h"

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
void Application::SetPlaying(bool playing) { g_playing = playing; }
const std::string& Application::PersistentDataPath() { return g_dataPath; }
void Application::SetPersistentDataPath(std::string path) { g_dataPath = std::move(path); }
void Application::OpenURL(const std::string& url) { Log::Info("Open URL: " + url); }
void Application::Quit() { g_quit = true; }
bool Application::QuitRequested() { return g_quit; }
void Application::NotifyFocus(bool hasFocus) { focusChanged.Invoke(hasFocus); }
void Application::NotifyPause(bool paused) { pauseChanged.Invoke(paused); }
void Application::NotifyQuitting() { quitting.Invoke(); }

void Application::ResetForTests() {
    g_quit = false;
    focusChanged.RemoveAllListeners();
    pauseChanged.RemoveAllListeners();
    quitting.RemoveAllListeners();
}

}  // namespace engine
