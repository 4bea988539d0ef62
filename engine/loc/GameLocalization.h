#pragma once
// The running game's localization: the tables of data/loc, loaded once per run, with the locale
// the player picked. Texts of the kit and the game read their strings here.

#include "engine/loc/Localization.h"
#include "engine/runtime/Runtime.h"

namespace engine {

class GameLocalization : public RuntimeService {
public:
    explicit GameLocalization(Runtime& runtime);
    Localization& Tables() { return tables_; }
    // The current run's localization (made on first use), or null outside a run.
    static Localization* Current();
    // The same without making it: null when nothing has used it yet (teardown paths).
    static Localization* Find();

private:
    Localization tables_;
};

}  // namespace engine
