#pragma once
// The engine log: the one place every message of the game goes through.
// Entries go to standard error, to the log file in the save folder once one is set, and to any
// sinks that tools and tests attach. Rich-text tags in messages are kept as written.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Object;

enum class LogLevel : int { Verbose = 0, Info = 1, Warning = 2, Error = 3 };

struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string message;
    std::string context;  // text form of the context object, empty when none
};

class Log {
public:
    using Sink = std::function<void(const LogEntry&)>;

    static void Verbose(std::string_view message, const Object* context = nullptr);
    static void Info(std::string_view message, const Object* context = nullptr);
    static void Warning(std::string_view message, const Object* context = nullptr);
    static void Error(std::string_view message, const Object* context = nullptr);
    static void Write(LogLevel level, std::string_view message, const Object* context = nullptr);

    // Appends every later entry to this file (created if missing). Empty path closes it.
    static bool SetFile(const std::string& path);
    // Standard error shows entries at or above this level (default Info).
    static void SetConsoleLevel(LogLevel level);

    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

// Collects the entries written while it lives; tests use it to assert exact messages and to
// fail on unexpected errors.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return entries_; }
    int Count(LogLevel level) const;
    // True when some entry of that level contains the text.
    bool Contains(LogLevel level, std::string_view text) const;
    void Clear() { entries_.clear(); }

private:
    int sink_ = -1;
    std::vector<LogEntry> entries_;
};

}  // namespace engine
