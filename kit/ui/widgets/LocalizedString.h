#pragma once
// LocalizedString: a designer-set reference to one string of the localization tables (table and
// key in data/loc/<locale>.json), read in the selected locale when a widget shows it. The tables
// are loaded once per run, from the runtime's data folder, by the LocalizationService.

#include <string>

#include "engine/loc/Localization.h"
#include "engine/runtime/Runtime.h"

namespace NorvoKit {

// The run's localization tables, loaded from <dataDir>/loc on first use.
class LocalizationService : public engine::RuntimeService {
public:
    explicit LocalizationService(engine::Runtime& runtime);
    engine::Localization& Tables() { return tables_; }

    // The current run's tables (loaded on first use), or null outside a run.
    static engine::Localization* Current();
    // The same without loading them: null when nothing has used them yet.
    static engine::Localization* Find();

private:
    engine::Localization tables_;
};

struct LocalizedString {
    std::string table;
    std::string key;

    // The string in the selected locale; the key itself when there is no run or no such string.
    std::string GetLocalizedString() const;
    bool IsEmpty() const { return key.empty(); }
};

}  // namespace NorvoKit
