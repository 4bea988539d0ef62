#pragma once
// Appending records to the JSON-lines files of the save folder (analytics events, attribution
// records): one JSON object per line, flushed at once so a killed game keeps every line written.

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {

// Appends `record` as one line to `path` (folders are created); false with a logged warning
// when the file cannot be written.
bool AppendJsonLine(const std::string& path, const nlohmann::ordered_json& record);

}  // namespace engine
