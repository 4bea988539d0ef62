/*
 * Enabling writes the label and subscribes to language changes, and disabling drops the
 * subscription, so a disabled label catches up when it is next enabled.
 */
#include "kit/ui/widgets/LocalizedText.h"

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/loc/GameLocalization.h"
#include "engine/ui/Text.h"

namespace NorvoKit {

ENGINE_REGISTER(NorvoKit::LocalizedText) {
    type.Name("NorvoKit.LocalizedText")
        .Base<engine::Component>()
        .Field("localizedString", &LocalizedText::localizedString, "the table and key of the label")
        .Method("Refresh", &LocalizedText::Refresh);
}

void LocalizedText::OnEnable() {
    Refresh();
    if (engine::Localization* loc = engine::GameLocalization::Current()) {
        engine::Handle<LocalizedText> self(this);
        // The callback holds a handle instead of this, so a call that arrives after the component
        // is gone does nothing.
        changeListener_ = loc->AddChangeListener([self](const std::string&) {
            if (LocalizedText* t = self.Get()) t->Refresh();
        });
    }
}

void LocalizedText::OnDisable() {
    // An id of 0 means OnEnable found no localization to subscribe to, so there is nothing to
    // remove.
    if (engine::Localization* loc = engine::GameLocalization::Find(); loc && changeListener_) loc->RemoveChangeListener(changeListener_);
    changeListener_ = 0;
}

void LocalizedText::Refresh() {
    if (engine::Text* text = GetComponent<engine::Text>()) text->SetText(localizedString.GetLocalizedString());
}

}  // namespace NorvoKit
