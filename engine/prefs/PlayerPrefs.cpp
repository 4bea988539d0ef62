#include "engine/prefs/PlayerPrefs.h"

#include <memory>

#include "engine/prefs/PrefsStore.h"

namespace engine {
namespace {

struct FacadeState {
    PrefsStore memory;                  // used while no file is open
    std::unique_ptr<PrefsStore> file;   // the open store file, if any
};

// Never destroyed: a store torn down during static destruction could log after the log itself
// is gone. The app closes the store explicitly at quit.
FacadeState& State() {
    static FacadeState* state = new FacadeState();
    return *state;
}

}  // namespace

bool PlayerPrefs::Open(const std::string& saveDir) {
    Close();
    auto store = std::make_unique<PrefsStore>();
    if (!store->Open(saveDir)) {
        // A store that could only be read still gives its values, kept in memory from now on.
        if (store->Count() > 0) State().memory = std::move(*store);
        return false;
    }
    State().file = std::move(store);
    return true;
}

void PlayerPrefs::Close() {
    FacadeState& s = State();
    if (!s.file) return;
    s.file->Close();
    s.file.reset();
}

bool PlayerPrefs::IsOpen() { return State().file != nullptr; }

PrefsStore& PlayerPrefs::Current() {
    FacadeState& s = State();
    return s.file ? *s.file : s.memory;
}

void PlayerPrefs::SetInt(std::string_view key, int32_t value) { Current().SetInt(key, value); }
int32_t PlayerPrefs::GetInt(std::string_view key, int32_t def) { return Current().GetInt(key, def); }
void PlayerPrefs::SetFloat(std::string_view key, float value) { Current().SetFloat(key, value); }
float PlayerPrefs::GetFloat(std::string_view key, float def) { return Current().GetFloat(key, def); }
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Current().SetString(key, value); }
std::string PlayerPrefs::GetString(std::string_view key, std::string_view def) { return Current().GetString(key, def); }
bool PlayerPrefs::HasKey(std::string_view key) { return Current().HasKey(key); }
void PlayerPrefs::DeleteKey(std::string_view key) { Current().DeleteKey(key); }
void PlayerPrefs::DeleteAll() { Current().DeleteAll(); }
bool PlayerPrefs::Save() { return Current().Save(); }
bool PlayerPrefs::CommitFrame() { return Current().CommitFrame(); }

}  // namespace engine
