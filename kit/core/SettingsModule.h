#pragma once
// SettingsModule: the base of every kit settings module, a data asset authored in the resource
// folder "Norvo Settings". Each kit service looks its module up by type in NorvoSettings once, in
// its launch hook, and keeps it; the order, name and description are what the kit's settings
// window shows (and the name also appears in the kit's messages).

#include <string>

#include "engine/data/Asset.h"

namespace NorvoKit {

class SettingsModule : public engine::Asset {
public:
    // Position of the module in the kit's settings window.
    virtual int Order() const = 0;
    // Title of the module, also used in the kit's messages.
    virtual std::string GetName() const = 0;
    // One-line help text.
    virtual std::string GetDescription() const = 0;
};

}  // namespace NorvoKit
