/*
 * Filters kit messages by level, formats them with the logger's name and passes them to the engine
 * log. Initialize fetches the settings at launch; until then, or if there are none, nothing is
 * filtered and colours are on.
 */
#include "kit/core/NorvoDebugger.h"

#include "engine/core/Launch.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "kit/core/NorvoSettings.h"

namespace NorvoKit {

engine::Handle<NorvoDebuggerSettings> NorvoDebugger::settings;
// Shared by all calls and rebuilt in each, so two threads must not log at once.
std::string NorvoDebugger::sb;

void NorvoDebugger::Initialize() {
    settings = NorvoSettings::GetSettings<NorvoDebuggerSettings>();
    sb.clear();
    sb.reserve(256);
}

void NorvoDebugger::Log(std::string_view logger, std::string_view msg, LogType type, const engine::Object* context) {
    const NorvoDebuggerSettings* s = settings.Get();
    // The two enums are compared as numbers and must keep one scale: a LogLevel of Warning is 2,
    // so types below 2 are dropped.
    if (s && static_cast<int>(s->LogLevel) > static_cast<int>(type)) return;

    const char* colour = type == LogType::Error ? "<color=red>" : type == LogType::Warning ? "<color=yellow>" : nullptr;
    sb.clear();
    if (!s || !s->DisableColorCoding) {
        sb += "<color=#ff313f><b>Norvo Kit</b></color> - <color=white><b>";
        sb += logger;
        sb += "</b></color> - ";
        if (colour) sb += colour;
        sb += msg;
        if (colour) sb += "</color>";
    } else {
        sb += "<b>Norvo Kit</b> - <b>";
        sb += logger;
        sb += "</b> - ";
        sb += msg;
    }
    // Every type goes out through Info; only the colour tag sets errors and warnings apart.
    engine::Log::Info(sb, context);
}

namespace {
[[maybe_unused]] const bool registered = engine::LaunchHooks::Register(
    engine::LaunchStage::AfterCodeLoaded, &NorvoDebugger::Initialize, "NorvoDebugger.Initialize");
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::NorvoDebuggerSettings) {
    // None is 100 so that it ranks above Error, which is 3.
    engine::Registry::DefineEnum<NorvoKit::NorvoDebugger::LogLevel>(
        "NorvoKit.NorvoDebugger.LogLevel", {{"None", 100}, {"Verbose", 0}, {"Info", 1}, {"Warning", 2}, {"Error", 3}});
    type.Name("NorvoKit.NorvoDebuggerSettings")
        .Base<NorvoKit::SettingsModule>()
        .Field("LogLevel", &NorvoKit::NorvoDebuggerSettings::LogLevel, "lowest message type written; None writes nothing")
        .Field("DisableColorCoding", &NorvoKit::NorvoDebuggerSettings::DisableColorCoding,
               "write lines without colour tags (bold tags stay)");
}
