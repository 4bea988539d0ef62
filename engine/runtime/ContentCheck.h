#pragma once
// The designers' check of a whole data folder (`arena-heroes --check-data`): every file is read the
// way the game reads it, and every problem the loaders report is collected with its file, object
// path and field. Nothing wakes: scenes and templates are built dormant and discarded, so no game
// code runs. Checked: the build list (and that each listed scene exists), every scene under
// scenes/, every template and asset under resources/ (a JSON file there that is neither is a
// problem too), the localization tables under loc/ (each locale with the same texts as English),
// and the remote-config defaults.

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

// Every warning and error met while reading `dataDir`, in the order met; empty when it is clean.
std::vector<LogEntry> CheckContent(const std::string& dataDir);

}  // namespace engine
