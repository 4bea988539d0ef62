/*
 * Loads the string tables while the service is being constructed, so the first Current of a run
 * reads the files, while Find never triggers that.
 */
#include "engine/loc/GameLocalization.h"

#include <filesystem>

namespace engine {

GameLocalization::GameLocalization(Runtime& runtime) {
    const std::string& data = runtime.Options().dataDir;
    // Checked here first, so a run without this folder starts with empty tables and no folder
    // warning.
    if (!data.empty() && std::filesystem::is_directory(std::filesystem::path(data) / "loc"))
        tables_.LoadFolder((std::filesystem::path(data) / "loc").string());
}

Localization* GameLocalization::Current() {
    Runtime* rt = Runtime::Current();
    return rt ? &rt->GetService<GameLocalization>().Tables() : nullptr;
}

Localization* GameLocalization::Find() {
    Runtime* rt = Runtime::Current();
    GameLocalization* service = rt ? rt->FindService<GameLocalization>() : nullptr;
    return service ? &service->Tables() : nullptr;
}

}  // namespace engine
