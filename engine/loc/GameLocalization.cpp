#include "engine/loc/GameLocalization.h"

#include <filesystem>

namespace engine {

GameLocalization::GameLocalization(Runtime& runtime) {
    const std::string& data = runtime.Options().dataDir;
    if (!data.empty() && std::filesystem::is_directory(std::filesystem::path(data) / "loc"))
        tables_.LoadFolder((std::filesystem::path(data) / "loc").string());
}

Localization* GameLocalization::Current() {
    Runtime* rt = Runtime::Current();
    return rt ? &rt->GetService<GameLocalization>().Tables() : nullptr;
}

}  // namespace engine
