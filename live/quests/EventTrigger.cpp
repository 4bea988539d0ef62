/*
 * Raises an event without arguments for its listeners, and registers the event and both raising
 * methods by name so that data can refer to them.
 */
#include "live/quests/EventTrigger.h"

#include "engine/data/Registry.h"

namespace NorvoKit::Quests {

void EventTrigger::TriggerEvent() { OnTriggered.Invoke(); }

}  // namespace NorvoKit::Quests

ENGINE_REGISTER(NorvoKit::Quests::EventTrigger) {
    using T = NorvoKit::Quests::EventTrigger;
    type.Name("NorvoKit.Quests.EventTrigger")
        .Base<engine::Asset>()
        .Event("OnTriggered", &T::OnTriggered)
        .Method("TriggerEvent", &T::TriggerEvent)
        .Method("TriggerEvent_TEST", &T::TriggerEvent_TEST);
}
