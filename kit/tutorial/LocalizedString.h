#pragma once
// LocalizedString: a designer's reference to a text of the localization tables (data/loc), by
// table and key, resolved in the selected locale when it is shown. The tutorial's guide texts use
// it. The tables live in the game's Localization, which the app hands over through SetSource (it
// carries the player's selected locale); until one is handed over, the tables are read once from
// the running game's data folder (data/loc) and shown in English.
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
