#pragma once
// NorvoDebugger: the kit's log. Every kit message goes through Log, which drops it below the
// configured level, lays it out as "Norvo Kit - <logger> - <message>" with the console's bold and
// colour tags, and hands it to the engine log as an ordinary information entry whatever its
// type. Without a debugger settings module every message is written, colour-coded.

#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "kit/core/SettingsModule.h"

namespace NorvoKit {

class NorvoDebuggerSettings;

class NorvoDebugger {
public:
    enum class LogType { Verbose = 0, Info = 1, Warning = 2, Error = 3 };
    // The level filter; None lets no message through.
    enum class LogLevel { None = 100, Verbose = 0, Info = 1, Warning = 2, Error = 3 };

    // Taken by the launch hook; null when the module is missing.
    static engine::Handle<NorvoDebuggerSettings> settings;
    // Reused for every line.
    static std::string sb;

    // Launch hook (stage 2): takes the debugger settings module.
    static void Initialize();
    // Writes one kit line for `logger` (the writer's name, "Progress Manager") about `context`.
    static void Log(std::string_view logger, std::string_view msg, LogType type = LogType::Info,
                    const engine::Object* context = nullptr);
};

class NorvoDebuggerSettings : public SettingsModule {
public:
    NorvoDebugger::LogLevel LogLevel = NorvoDebugger::LogLevel::Verbose;
    bool DisableColorCoding = false;

    int Order() const override { return 100; }
    std::string GetName() const override { return "Debugger"; }
    std::string GetDescription() const override {
        return "Control the level of logs inside Norvo Kit (or any logs done through NorvoDebugger).";
    }
};

}  // namespace NorvoKit
