#include "engine/prefs/PrefsStore.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The type column of the table; the numbers are part of the file format.
enum class ValueType : int { Int = 0, Float = 1, String = 2 };

// One stored value; the variant index matches ValueType.
using Value = std::variant<int32_t, float, std::string>;

// Keys are looked up by string_view without building a std::string.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
struct KeyEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};

// A key's value in memory. A key deleted while a store file is open stays as a tombstone until
// the commit has deleted it from the file too.
struct Entry {
    Value value;
    bool deleted = false;
    bool pending = false;  // listed in Impl::pending
};

using ValueMap = std::unordered_map<std::string, Entry, KeyHash, KeyEqual>;
using Node = ValueMap::value_type;

// Result codes that say nothing about the file itself: a store that fails with one of these is
// left where it is rather than moved aside.
bool IsTransientFailure(int code) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_FULL:
        case SQLITE_INTERRUPT:
            return true;
        default:
            return false;
    }
}

// Result codes that say the file is not a store of ours (not a database, damaged pages, a table
// of another shape): only such a file is moved aside. Anything else (a read-only file system,
// missing permissions, an I/O fault) says nothing against the file's contents.
bool IsNotOurStore(int code) {
    switch (code & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
        case SQLITE_ERROR:
            return true;
        default:
            return false;
    }
}

// A finalizing owner of one prepared statement.
class Statement {
public:
    Statement() = default;
    ~Statement() { Reset(); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int Prepare(sqlite3* db, const char* sql) {
        Reset();
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    }
    void Reset() {
        if (stmt_) sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
    sqlite3_stmt* Get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// "20250131-142501" in UTC, for the name of a moved-aside store.
std::string TimeStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &utc);
    return buf;
}

std::string ColumnText(sqlite3_stmt* st, int column) {
    const unsigned char* text = sqlite3_column_text(st, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

}  // namespace

struct PrefsStore::Impl {
    ValueMap values;
    // Keys set or deleted since the last commit, each once. Map nodes keep their address while
    // the map grows, and a pending node is never erased before the commit.
    std::vector<Node*> pending;
    // Keys held, tombstones excluded.
    size_t liveCount = 0;
    // DeleteAll since the last commit: the commit empties the table before writing `pending`.
    bool clearAll = false;

    std::string path;
    sqlite3* db = nullptr;
    Statement upsert, remove, removeAll, begin, commit, rollback;
    // True after a failed commit, so a failing disk logs once and not every frame.
    bool failing = false;

    ~Impl() { CloseDb(); }

    void CloseDb() {
        upsert.Reset();
        remove.Reset();
        removeAll.Reset();
        begin.Reset();
        commit.Reset();
        rollback.Reset();
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    // Opens the file at `path`, checks it and loads it into `values`. On failure closes the
    // connection and returns the SQLite code with a message in `error`.
    int TryOpen(std::string& error) {
        ClearValues();
        // One connection used by the main thread only: no SQLite mutexes needed.
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc == SQLITE_OK) rc = Configure(error);
        else error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        if (rc != SQLITE_OK) {
            CloseDb();
            ClearValues();
        }
        return rc;
    }

    // Reads every value of the file at `path` without writing anything (the file cannot be
    // written). Returns false when even reading fails.
    bool LoadReadOnly() {
        ClearValues();
        for (const std::string& uri : {"file:" + path, "file:" + path + "?immutable=1"}) {
            sqlite3* ro = nullptr;
            int rc = sqlite3_open_v2(uri.c_str(), &ro, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI,
                                     nullptr);
            if (rc == SQLITE_OK) {
                Statement st;
                rc = st.Prepare(ro, "SELECT key, type, value FROM prefs");
                if (rc == SQLITE_OK) {
                    while ((rc = sqlite3_step(st.Get())) == SQLITE_ROW) LoadRow(st.Get());
                    if (rc == SQLITE_DONE) rc = SQLITE_OK;
                }
            }
            if (ro) sqlite3_close_v2(ro);
            if (rc == SQLITE_OK) return true;
            ClearValues();
        }
        return false;
    }

    int Fail(int rc, std::string& error) {
        error = sqlite3_errmsg(db);
        return rc;
    }

    int Configure(std::string& error) {
        // SQLite falls back to reading only when the file or its folder cannot be written.
        if (sqlite3_db_readonly(db, "main") == 1) {
            error = "the file or its folder cannot be written";
            return SQLITE_READONLY;
        }
        // The first statement reads the header: a file that is not a database fails here.
        Statement st;
        int rc = st.Prepare(db, "PRAGMA journal_mode=WAL");
        if (rc != SQLITE_OK) return Fail(rc, error);
        rc = sqlite3_step(st.Get());
        if (rc != SQLITE_ROW) return Fail(rc, error);
        std::string mode = ColumnText(st.Get(), 0);
        st.Reset();
        if (mode != "wal")
            Log::Warning("Preferences: the file system refused WAL mode for '" + path + "' (journal mode " + mode +
                         "); writes stay atomic but are slower");

        rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, error);

        // A damaged page would otherwise surface later, in the middle of a game.
        rc = st.Prepare(db, "PRAGMA quick_check");
        if (rc != SQLITE_OK) return Fail(rc, error);
        rc = sqlite3_step(st.Get());
        if (rc != SQLITE_ROW) return Fail(rc, error);
        std::string check = ColumnText(st.Get(), 0);
        st.Reset();
        if (check != "ok") {
            error = "integrity check failed: " + check;
            return SQLITE_CORRUPT;
        }

        rc = sqlite3_exec(db,
                          "CREATE TABLE IF NOT EXISTS prefs ("
                          "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID",
                          nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, error);

        // A table of the same name but another shape fails here: the file is not our store.
        if ((rc = upsert.Prepare(db, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)")) ||
            (rc = remove.Prepare(db, "DELETE FROM prefs WHERE key = ?1")) ||
            (rc = removeAll.Prepare(db, "DELETE FROM prefs")) ||
            (rc = begin.Prepare(db, "BEGIN IMMEDIATE")) || (rc = commit.Prepare(db, "COMMIT")) ||
            (rc = rollback.Prepare(db, "ROLLBACK")))
            return Fail(rc, error);

        rc = st.Prepare(db, "SELECT key, type, value FROM prefs");
        if (rc != SQLITE_OK) return Fail(rc, error);
        while ((rc = sqlite3_step(st.Get())) == SQLITE_ROW) LoadRow(st.Get());
        if (rc != SQLITE_DONE) return Fail(rc, error);
        return SQLITE_OK;
    }

    void Load(std::string key, Value value) {
        if (values.emplace(std::move(key), Entry{std::move(value)}).second) ++liveCount;
    }

    void ClearValues() {
        values.clear();
        pending.clear();
        liveCount = 0;
        clearAll = false;
    }

    void LoadRow(sqlite3_stmt* st) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_blob(st, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        int type = sqlite3_column_int(st, 1);
        int storage = sqlite3_column_type(st, 2);
        if (type == static_cast<int>(ValueType::Int) && storage == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(st, 2);
            if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
                Load(std::move(key), static_cast<int32_t>(v));
                return;
            }
        } else if (type == static_cast<int>(ValueType::Float) &&
                   (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER || storage == SQLITE_NULL)) {
            // SQLite keeps a NaN as NULL.
            float v = storage == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                             : static_cast<float>(sqlite3_column_double(st, 2));
            Load(std::move(key), v);
            return;
        } else if (type == static_cast<int>(ValueType::String) && storage == SQLITE_TEXT) {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
            Load(std::move(key), std::string(text, static_cast<size_t>(sqlite3_column_bytes(st, 2))));
            return;
        }
        Log::Warning("Preferences: key '" + key + "' holds an unreadable value (type " + std::to_string(type) +
                     "); it reads as missing");
    }

    // Renames the store file and its WAL companions to a free `.corrupt-<time>` name.
    // Returns the new name of the store file, or empty when the rename failed.
    std::string MoveAside() {
        const std::string base = path + ".corrupt-" + TimeStamp();
        std::string target = base;
        for (int n = 2; Exists(target) || Exists(target + "-wal") || Exists(target + "-shm"); ++n)
            target = base + "-" + std::to_string(n);
        std::error_code ec;
        fs::rename(path, target, ec);
        if (ec) {
            Log::Error("Preferences: cannot move the unreadable store '" + path + "' aside: " + ec.message());
            return {};
        }
        // A WAL left beside a fresh store would be replayed into it: it belongs to the old file.
        for (const char* suffix : {"-wal", "-shm"}) {
            if (!Exists(path + suffix)) continue;
            fs::rename(path + suffix, target + suffix, ec);
            if (ec) Log::Error("Preferences: cannot move '" + path + suffix + "' aside: " + ec.message());
        }
        return target;
    }

    bool Step(const Statement& s) {
        int rc = sqlite3_step(s.Get());
        sqlite3_reset(s.Get());
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }

    bool WriteKey(const Node& node) {
        const std::string& key = node.first;
        const Entry& e = node.second;
        sqlite3_stmt* st = e.deleted ? remove.Get() : upsert.Get();
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (!e.deleted) {
            sqlite3_bind_int(st, 2, static_cast<int>(e.value.index()));
            if (auto* i = std::get_if<int32_t>(&e.value)) sqlite3_bind_int(st, 3, *i);
            else if (auto* f = std::get_if<float>(&e.value)) sqlite3_bind_double(st, 3, static_cast<double>(*f));
            else {
                const std::string& text = std::get<std::string>(e.value);
                sqlite3_bind_text(st, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            }
        }
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        return rc == SQLITE_DONE;
    }

    // Forgets the pending list once it is written (or abandoned at close); tombstones go.
    void DropPending() {
        for (Node* node : pending) {
            node->second.pending = false;
            if (node->second.deleted) values.erase(node->first);
        }
        pending.clear();
        clearAll = false;
    }

    bool Commit(bool sync) {
        if (!db) {
            // Memory only: nothing to write.
            pending.clear();
            clearAll = false;
            return true;
        }
        if (!pending.empty() || clearAll) {
            bool ok = Step(begin);
            if (ok && clearAll) ok = Step(removeAll);
            for (size_t i = 0; ok && i < pending.size(); ++i) ok = WriteKey(*pending[i]);
            if (ok) ok = Step(commit);
            if (!ok) {
                std::string error = sqlite3_errmsg(db);
                if (sqlite3_get_autocommit(db) == 0) Step(rollback);
                if (!failing)
                    Log::Error("Preferences: cannot write '" + path + "' (" + error +
                               "); the writes are kept and retried every frame");
                failing = true;
                return false;
            }
            if (failing) Log::Info("Preferences: writing '" + path + "' works again");
            failing = false;
            DropPending();
        }
        if (sync) {
            // A checkpoint fsyncs the WAL and then the database file.
            int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            if (rc != SQLITE_OK) {
                Log::Warning("Preferences: cannot sync '" + path + "' (" + sqlite3_errmsg(db) + ")");
                return false;
            }
        }
        return true;
    }

    void MarkPending(Node& node) {
        if (!db || node.second.pending) return;
        node.second.pending = true;
        pending.push_back(&node);
    }

    template <class T>
    void Set(std::string_view key, T&& value) {
        auto it = values.find(key);
        if (it == values.end()) {
            it = values.emplace(std::string(key), Entry{Value(std::forward<T>(value))}).first;
            ++liveCount;
        } else {
            if (it->second.deleted) ++liveCount;
            it->second.deleted = false;
            it->second.value = Value(std::forward<T>(value));
        }
        MarkPending(*it);
    }

    // A text written over a text: copied into the room the old one had, so saving a text of about
    // the same length again (a list of names saved at each change) allocates nothing.
    void SetText(std::string_view key, std::string_view text) {
        auto it = values.find(key);
        std::string* held = it == values.end() || it->second.deleted ? nullptr : std::get_if<std::string>(&it->second.value);
        if (!held) {
            Set(key, std::string(text));
            return;
        }
        held->assign(text);
        MarkPending(*it);
    }

    void Delete(std::string_view key) {
        auto it = values.find(key);
        if (it == values.end() || it->second.deleted) return;
        --liveCount;
        if (!db) {
            values.erase(it);
            return;
        }
        it->second.deleted = true;
        it->second.value = Value();
        MarkPending(*it);
    }

    template <class T>
    const T* Find(std::string_view key) const {
        auto it = values.find(key);
        return it == values.end() || it->second.deleted ? nullptr : std::get_if<T>(&it->second.value);
    }
};

PrefsStore::PrefsStore() : impl_(std::make_unique<Impl>()) {}

PrefsStore::~PrefsStore() {
    if (impl_) Close();
}

PrefsStore::PrefsStore(PrefsStore&&) noexcept = default;

PrefsStore& PrefsStore::operator=(PrefsStore&& other) noexcept {
    if (this != &other) {
        if (impl_) Close();
        impl_ = std::move(other.impl_);
    }
    return *this;
}

bool PrefsStore::Open(const std::string& saveDir) {
    if (!impl_) impl_ = std::make_unique<Impl>();
    Close();
    Impl& s = *impl_;
    s.ClearValues();
    s.failing = false;

    std::error_code ec;
    fs::create_directories(saveDir, ec);
    s.path = (fs::path(saveDir) / "prefs.sqlite").string();
    if (ec) {
        Log::Error("Preferences: cannot create the save folder '" + saveDir + "' (" + ec.message() +
                   "); preferences are kept in memory only");
        s.path.clear();
        return false;
    }

    std::string error;
    int rc = s.TryOpen(error);
    if (rc != SQLITE_OK && !IsTransientFailure(rc) && IsNotOurStore(rc) && Exists(s.path)) {
        std::string aside = s.MoveAside();
        if (!aside.empty()) {
            Log::Warning("Preferences: '" + s.path + "' is not a readable store (" + error + "); moved it to '" +
                         aside + "' and started a fresh store");
            rc = s.TryOpen(error);
        }
    }
    if (rc != SQLITE_OK) {
        // A store that cannot be written (a read-only file system, no permission) is still the
        // player's: its values are read so the game shows the saved progress.
        if (!IsNotOurStore(rc) && Exists(s.path) && s.LoadReadOnly())
            Log::Error("Preferences: '" + s.path + "' cannot be written (" + error +
                       "); its values are read and changes are kept in memory only");
        else
            Log::Error("Preferences: cannot open '" + s.path + "' (" + error +
                       "); preferences are kept in memory only");
        s.path.clear();
        return false;
    }
    return true;
}

void PrefsStore::Close() {
    if (!impl_ || !impl_->db) return;
    impl_->Commit(false);
    impl_->DropPending();
    impl_->CloseDb();
    impl_->path.clear();
}

bool PrefsStore::IsOpen() const { return impl_->db != nullptr; }

const std::string& PrefsStore::FilePath() const { return impl_->path; }

void PrefsStore::SetInt(std::string_view key, int32_t value) { impl_->Set(key, value); }

void PrefsStore::SetFloat(std::string_view key, float value) { impl_->Set(key, value); }

void PrefsStore::SetString(std::string_view key, std::string_view value) { impl_->SetText(key, value); }

int32_t PrefsStore::GetInt(std::string_view key, int32_t def) const {
    const int32_t* v = impl_->Find<int32_t>(key);
    return v ? *v : def;
}

float PrefsStore::GetFloat(std::string_view key, float def) const {
    const float* v = impl_->Find<float>(key);
    return v ? *v : def;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view def) const {
    const std::string* v = impl_->Find<std::string>(key);
    return v ? *v : std::string(def);
}

bool PrefsStore::HasKey(std::string_view key) const {
    auto it = impl_->values.find(key);
    return it != impl_->values.end() && !it->second.deleted;
}

void PrefsStore::DeleteKey(std::string_view key) { impl_->Delete(key); }

void PrefsStore::DeleteAll() {
    impl_->ClearValues();
    if (impl_->db) impl_->clearAll = true;
}

bool PrefsStore::Save() { return impl_->Commit(true); }

bool PrefsStore::CommitFrame() { return impl_->Commit(false); }

size_t PrefsStore::PendingCount() const { return impl_->pending.size() + (impl_->clearAll ? 1 : 0); }

size_t PrefsStore::Count() const { return impl_->liveCount; }

}  // namespace engine
