#pragma once
// EventTrigger: a data asset standing for one game event (an arena unlocked, a hero unlocked or
// levelled up, a secondary weapon unlocked or levelled up). The code that sees the event raises
// the trigger; quests waiting for it bind their event listener to `OnTriggered` by name in data.

#include "engine/core/Event.h"
#include "engine/data/Asset.h"

namespace NorvoKit::Quests {

class EventTrigger : public engine::Asset {
public:
    engine::Event<> OnTriggered;

    // Raises OnTriggered.
    void TriggerEvent();
    // The same, for the designers' test buttons.
    void TriggerEvent_TEST() { TriggerEvent(); }
};

}  // namespace NorvoKit::Quests
