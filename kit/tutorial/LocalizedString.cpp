#include "kit/tutorial/LocalizedString.h"

#include "engine/data/Registry.h"
#include "engine/loc/Localization.h"

namespace NorvoKit {

namespace {
const engine::Localization* g_source = nullptr;
}

std::string LocalizedString::GetLocalizedString() const {
    if (IsEmpty()) return {};
    if (!g_source) return key;
    return g_source->Get(table, key);
}

void LocalizedString::SetSource(const engine::Localization* localization) { g_source = localization; }
const engine::Localization* LocalizedString::Source() { return g_source; }

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::LocalizedString) {
    type.Name("NorvoKit.LocalizedString")
        .Field("table", &NorvoKit::LocalizedString::table, "the table of data/loc")
        .Field("key", &NorvoKit::LocalizedString::key, "the string's key in that table");
}
