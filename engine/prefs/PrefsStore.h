#pragma once
// PrefsStore: the player's saved key-value preferences (settings, saved numbers, progress flags),
// backed by one SQLite file `<saveDir>/prefs.sqlite` in WAL mode.
//
// Every value lives in memory, so reads never touch the disk and a set is visible at once. Writes
// (sets and deletes, DeleteAll included) are queued and reach the file in ONE transaction when the
// frame loop calls CommitFrame() at the end of the frame, or at once on Save(). A crash therefore
// loses at most the writes of the frame it happens in, and never leaves a half frame on disk.
//
// Durability choice: synchronous=NORMAL. In WAL mode a committed transaction is in the WAL file
// (the OS page cache) the moment COMMIT returns, so killing or crashing the game loses nothing
// committed, at no fsync cost per frame. Only a power cut or OS crash can roll back frames
// committed since the last sync, and even then the file is never corrupted (WAL checksums).
// Save() (called on focus loss, pause and quit, the moments a phone may power down or evict the
// game) also checkpoints the WAL, which fsyncs it and the database, so what was saved then
// survives a power cut as well.
//
// A store file that is not a valid database is moved aside (`prefs.sqlite.corrupt-<time>`, never
// overwriting a file) with a warning and a fresh store is created; nothing is deleted.
//
// Not thread-safe: the game's main thread owns it. Move-only; owns its database connection.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class PrefsStore {
public:
    // An in-memory store with no file; Open() attaches it to a save folder.
    PrefsStore();
    // Commits the pending writes and closes the file.
    ~PrefsStore();
    PrefsStore(PrefsStore&&) noexcept;
    PrefsStore& operator=(PrefsStore&&) noexcept;
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Opens (creating when missing) `<saveDir>/prefs.sqlite` and loads every value into memory,
    // replacing what the store held. A corrupt file is moved aside and a fresh one used. Returns
    // false when no file could be used; the store then keeps working in memory only, holding the
    // file's values when it could still be read (a read-only file system).
    bool Open(const std::string& saveDir);
    // Commits the pending writes and closes the file; the values stay readable in memory.
    void Close();
    // True while a store file is attached.
    bool IsOpen() const;
    // Path of the attached store file, empty when in memory only.
    const std::string& FilePath() const;

    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    // Text is UTF-8 and stored byte for byte.
    void SetString(std::string_view key, std::string_view value);

    // The value of a key, or `def` when the key is missing or was written as another type.
    int32_t GetInt(std::string_view key, int32_t def = 0) const;
    float GetFloat(std::string_view key, float def = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view def = {}) const;

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Commits the pending writes now and syncs the file to the disk (focus loss, pause, quit).
    // Returns false when the write failed; the writes stay queued and are retried.
    bool Save();
    // Commits the frame's writes in one transaction (no sync; see the durability note above).
    // Cost: nothing when the frame wrote nothing. Returns false when the write failed.
    bool CommitFrame();
    // Number of keys written or deleted since the last commit (DeleteAll counts as one).
    size_t PendingCount() const;
    // Number of keys held.
    size_t Count() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
