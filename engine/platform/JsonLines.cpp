/*
 * Serialises one record onto the end of a file, creating missing parent folders and reporting a
 * failed open or write as false.
 */
#include "engine/platform/JsonLines.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {

bool AppendJsonLine(const std::string& path, const nlohmann::ordered_json& record) {
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::app | std::ios::binary);
    if (!out) {
        Log::Warning("Platform: cannot append to " + path);
        return false;
    }
    // dump() without an indent escapes line breaks inside strings, so one record stays one line.
    out << record.dump() << '\n';
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace engine
