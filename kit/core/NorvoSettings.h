#pragma once
// NorvoSettings: the registry of every kit settings module. Its launch hook (the very first
// stage) loads every asset of the resource folder "Norvo Settings" that is a settings module, in
// the order the store returns them; kit services then find their module by type. The list holds
// handles, so modules released with their store read as missing rather than dangling.

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/data/Registry.h"
#include "kit/core/NorvoDebugger.h"
#include "kit/core/SettingsModule.h"

namespace NorvoKit {

class NorvoSettings {
public:
    // Every loaded module, in load order.
    static std::vector<engine::Handle<SettingsModule>> settings;

    // Launch hook (stage 1): fills `settings` from the folder "Norvo Settings".
    static void Initialize();

    // The first loaded module that is a T, or null with an error in the kit log.
    template <class T>
    static T* GetSettings() {
        for (const auto& handle : settings)
            if (T* module = dynamic_cast<T*>(handle.Get())) return module;
        ReportMissing(engine::Registry::Of<T>());
        return nullptr;
    }

private:
    static void ReportMissing(const engine::TypeInfo* type);
};

}  // namespace NorvoKit
