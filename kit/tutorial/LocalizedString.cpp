/*
 * Resolves a table and key to text, preferring a source handed over by the program and falling
 * back to tables it loads itself on first use.
 */
#include "kit/tutorial/LocalizedString.h"

#include "engine/data/Registry.h"
#include <memory>

#include "engine/loc/Localization.h"
#include "engine/runtime/Runtime.h"

namespace NorvoKit {

namespace {
// Not owned: whoever sets it must keep it alive, or set null to return to the data folder's
// tables.
const engine::Localization* g_source = nullptr;

// The game's tables read from the running game's data folder, for when no localization was
// handed over; read again when the data folder changes.
const engine::Localization* DataFolderTables() {
    static std::unique_ptr<engine::Localization> tables;
    static std::string folder;
    engine::Runtime* rt = engine::Runtime::Current();
    // Without a running game or a data folder there are no tables, and the lookup then shows the
    // key itself.
    if (!rt || rt->Options().dataDir.empty()) return nullptr;
    const std::string wanted = rt->Options().dataDir + "/loc";
    if (!tables || folder != wanted) {
        // Replacing the tables destroys the old ones, so a pointer returned earlier must not be
        // kept across calls.
        tables = std::make_unique<engine::Localization>();
        tables->LoadFolder(wanted);
        folder = wanted;
    }
    return tables.get();
}
}  // namespace

std::string LocalizedString::GetLocalizedString() const {
    // An empty reference gives an empty string without loading any tables.
    if (IsEmpty()) return {};
    const engine::Localization* loc = g_source ? g_source : DataFolderTables();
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
