/*
 * Carries each message to standard error, then to the open log file, then to the attached sinks.
 * The level-named calls all funnel into Write, which reads one shared state that the setters
 * change. The console level filters standard error alone, so the file and the sinks receive
 * entries of every level. LogCapture is built on top as a sink that lives exactly as long as the
 * object.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <fstream>
#include <map>

#include "engine/core/Object.h"

namespace engine {
namespace {

struct LogState {
    std::ofstream file;
    LogLevel consoleLevel = LogLevel::Info;
    std::map<int, Log::Sink> sinks;
    int nextSink = 1;
};

LogState& State() {
    static LogState state;
    return state;
}

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Verbose: return "verbose";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

}  // namespace

void Log::Verbose(std::string_view m, const Object* c) { Write(LogLevel::Verbose, m, c); }
void Log::Info(std::string_view m, const Object* c) { Write(LogLevel::Info, m, c); }
void Log::Warning(std::string_view m, const Object* c) { Write(LogLevel::Warning, m, c); }
void Log::Error(std::string_view m, const Object* c) { Write(LogLevel::Error, m, c); }

void Log::Write(LogLevel level, std::string_view message, const Object* context) {
    LogState& s = State();
    // The line goes out in pieces and the entry is built only for sinks, so a line logged while
    // nothing keeps entries (a shipped game's routine notes) allocates nothing.
    const std::string where = context ? context->ToString() : std::string();
    // A string_view need not end in a null character, so this length, as the int that %.*s takes,
    // bounds what is printed.
    const int length = static_cast<int>(message.size());
    if (level >= s.consoleLevel) {
        if (where.empty()) std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), length, message.data());
        else std::fprintf(stderr, "[%s] %.*s (%s)\n", LevelName(level), length, message.data(), where.c_str());
    }
    if (s.file.is_open()) {
        s.file << '[' << LevelName(level) << "] " << message;
        if (!where.empty()) s.file << " (" << where << ')';
        s.file << '\n';
        // Flushing per entry hands each line to the system at once, so a later crash does not lose
        // it.
        s.file.flush();
    }
    if (!s.sinks.empty()) {
        const LogEntry entry{level, std::string(message), where};
        // A sink may remove itself while it runs: walk a copy.
        auto sinks = s.sinks;
        // Sinks run in the order they were added; one removed by an earlier sink still gets this
        // entry from the copy.
        for (auto& [id, sink] : sinks) sink(entry);
    }
}

bool Log::SetFile(const std::string& path) {
    LogState& s = State();
    // Opening a stream that is already open fails, so the old file must be closed first.
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return true;
    s.file.open(path, std::ios::app);
    return s.file.is_open();
}

void Log::SetConsoleLevel(LogLevel level) { State().consoleLevel = level; }

int Log::AddSink(Sink sink) {
    LogState& s = State();
    int id = s.nextSink++;
    s.sinks[id] = std::move(sink);
    return id;
}

void Log::RemoveSink(int id) { State().sinks.erase(id); }

LogCapture::LogCapture() {
    // The sink holds a pointer to this object, so the destructor has to remove it before the
    // entries go.
    sink_ = Log::AddSink([this](const LogEntry& e) { entries_.push_back(e); });
}

LogCapture::~LogCapture() { Log::RemoveSink(sink_); }

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (const auto& e : entries_) n += e.level == level ? 1 : 0;
    return n;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    // Empty text matches the first entry of the level, since find then returns 0.
    for (const auto& e : entries_)
        if (e.level == level && e.message.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace engine
