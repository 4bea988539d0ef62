/*
 * Looks the text up anew on each call, in the localization given to SetSource or else the running
 * game's, so a changed source takes effect at the next call.
 */
#include "kit/core/LocalizedString.h"

#include "engine/data/Registry.h"
#include "engine/loc/GameLocalization.h"

namespace NorvoKit {

namespace {
// Not owned: whoever sets it must pass null before destroying it.
const engine::Localization* g_source = nullptr;

}  // namespace

std::string LocalizedString::GetLocalizedString() const {
    if (IsEmpty()) return {};
    const engine::Localization* loc = g_source ? g_source : engine::GameLocalization::Current();
    // With no localization at all, the key is returned.
    return loc ? loc->Get(table, key) : key;
}

void LocalizedString::SetSource(const engine::Localization* localization) { g_source = localization; }
const engine::Localization* LocalizedString::Source() { return g_source; }

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::LocalizedString) {
    type.Name("NorvoKit.LocalizedString")
        .Field("table", &NorvoKit::LocalizedString::table, "the table of data/loc")
        .Field("key", &NorvoKit::LocalizedString::key, "the string's key in that table");
}
