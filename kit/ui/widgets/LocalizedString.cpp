/*
 * Turns a table and key into text through a runtime service that reads its tables from the data
 * folder. GetLocalizedString goes through Current, so the first string asked for can trigger the
 * load, while Find only reports a service that already exists.
 */
#include "kit/ui/widgets/LocalizedString.h"

#include <filesystem>

#include "engine/data/Registry.h"

namespace NorvoKit {

ENGINE_REGISTER(NorvoKit::LocalizedString) {
    type.Name("NorvoKit.LocalizedString")
        .Field("table", &LocalizedString::table, "the table in data/loc/<locale>.json")
        .Field("key", &LocalizedString::key, "the string's key in that table");
}

LocalizationService::LocalizationService(engine::Runtime& runtime) {
    const std::string folder = (std::filesystem::path(runtime.Options().dataDir) / "loc").string();
    // Without the folder nothing is loaded, but the service is still created and can be queried.
    if (std::filesystem::is_directory(folder)) tables_.LoadFolder(folder);
}

engine::Localization* LocalizationService::Current() {
    engine::Runtime* rt = engine::Runtime::Current();
    return rt ? &rt->GetService<LocalizationService>().Tables() : nullptr;
}

engine::Localization* LocalizationService::Find() {
    engine::Runtime* rt = engine::Runtime::Current();
    LocalizationService* service = rt ? rt->FindService<LocalizationService>() : nullptr;
    return service ? &service->Tables() : nullptr;
}

std::string LocalizedString::GetLocalizedString() const {
    engine::Localization* loc = LocalizationService::Current();
    // Outside a run the key stands in for the text, and an empty key is not looked up at all.
    if (!loc || key.empty()) return key;
    return loc->Get(table, key);
}

}  // namespace NorvoKit
