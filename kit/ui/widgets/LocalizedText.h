#pragma once
// LocalizedText: fills the label on its object from the localization tables, when enabled and
// again whenever the player picks another language. Used for the fixed labels of kit screens.

#include "engine/core/Component.h"
#include "kit/core/LocalizedString.h"

namespace NorvoKit {

class LocalizedText : public engine::Component {
public:
    LocalizedString localizedString;

    void OnEnable() override;
    void OnDisable() override;
    // Writes the string in the selected locale into the label.
    void Refresh();

private:
    int changeListener_ = 0;
};

}  // namespace NorvoKit
