/*
 * Runs an asset's reset and announces it, and exposes ResetData of both bases to the type
 * registry.
 */
#include "kit/core/ResettableAsset.h"

#include "engine/data/Registry.h"

namespace NorvoKit {

void ResettableAsset::ResetData() {
    // Must come first, so that listeners of the event read the restored values.
    OnDataReset();
    OnSavedDataReset.Invoke();
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::ResettableAsset) {
    type.Name("NorvoKit.ResettableAsset")
        .Base<engine::Asset>()
        .Event("OnSavedDataReset", &NorvoKit::ResettableAsset::OnSavedDataReset)
        .Method("ResetData", &NorvoKit::ResettableAsset::ResetData);
}
ENGINE_REGISTER(ResettableComponent) {
    type.Name("ResettableComponent").Base<engine::Component>().Method("ResetData", &ResettableComponent::ResetData);
}
