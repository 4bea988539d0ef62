#pragma once
// PlayerPrefs: the game-wide preferences, a static facade over the process's current PrefsStore.
// The app opens the store in the save folder at start-up, the frame loop calls CommitFrame() at
// the end of every frame, and the app calls Save() on focus loss and pause and Close() on quit.
// Until a store is opened (tools, tests without a save folder) the facade works on an in-memory
// store, so code that reads and writes preferences runs the same either way.
// Main thread only. See PrefsStore for the durability rules.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class PrefsStore;

class PlayerPrefs {
public:
    // Closes the current store (committing it) and opens `<saveDir>/prefs.sqlite` in its place.
    // Returns false when no file could be used; the facade then keeps the in-memory store.
    static bool Open(const std::string& saveDir);
    // Commits and closes the store file; the facade goes back to its in-memory store.
    static void Close();
    // True while a store file is open.
    static bool IsOpen();

    static void SetInt(std::string_view key, int32_t value);
    static int32_t GetInt(std::string_view key, int32_t def = 0);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float def = 0.0f);
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view def = {});
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Commits the pending writes now and syncs them to the disk.
    static bool Save();
    // Commits the frame's writes in one transaction; the frame loop calls it once per frame.
    static bool CommitFrame();

    // The store the facade forwards to (the open file's, or the in-memory one).
    static PrefsStore& Current();
};

}  // namespace engine
