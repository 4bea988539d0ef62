/*
 * Compares each listed level number with the one ProgressManager holds as opened and switches on
 * the matching targets. This happens once, in Awake, so the opened number must be set before then.
 */
#include "kit/progression/ActivateBasedOnLevel.h"

#include "engine/data/Registry.h"
#include "kit/progression/ProgressManager.h"

namespace NorvoKit {

void ActivateBasedOnLevel::Awake() {
    // Several entries may share a level: with entries for levels 1, 1 and 2 and level 1 opened,
    // the first two targets go on. An empty target is skipped.
    for (const Data& element : activationElements)
        if (element.levelNumber == ProgressManager::openedLevelNumber)
            if (engine::GameObject* target = element.target.Get()) target->SetActive(true);
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::ActivateBasedOnLevel::Data) {
    type.Name("NorvoKit.ActivateBasedOnLevel.Data")
        .Field("levelNumber", &NorvoKit::ActivateBasedOnLevel::Data::levelNumber, "the level that shows the target")
        .Field("target", &NorvoKit::ActivateBasedOnLevel::Data::target, "scene object switched on for that level");
}
ENGINE_REGISTER(NorvoKit::ActivateBasedOnLevel) {
    type.Name("NorvoKit.ActivateBasedOnLevel")
        .Base<engine::Component>()
        .Field("activationElements", &NorvoKit::ActivateBasedOnLevel::activationElements,
               "objects switched on when their level is the one being played");
}
