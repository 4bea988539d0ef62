#pragma once
// LocalizedString: a designer's reference to a text of the localization tables (data/loc), by
// table and key, resolved in the selected locale when it is shown. The tutorial's guide texts use
// it, and so do the kit's widgets. The tables are the running game's (engine::GameLocalization, in the player's locale) unless
// SetSource hands over others (tests and tools).
#include <string>

namespace engine {
class Localization;
}

namespace NorvoKit {

struct LocalizedString {
    std::string table;
    std::string key;

    // True when no key is set.
    bool IsEmpty() const { return key.empty(); }
    // The text in the selected locale; a string missing from the tables shows its key.
    std::string GetLocalizedString() const;

    // The localization every reference resolves through (not owned; null clears it).
    static void SetSource(const engine::Localization* localization);
    static const engine::Localization* Source();
};

}  // namespace NorvoKit
