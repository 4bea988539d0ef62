#pragma once
// ListenToEvent: a designer's link from a gameplay moment to a tutorial step or a quest. It names
// a target (a scene object, a component or a data asset), the component type on a target object
// and an event of that owner by its registered name, with the event's argument type and a
// condition on the argument; once initialized and listening, it raises OnEventFulfilled whenever
// the event is raised with an argument that meets the condition. Every lookup failure simply
// returns false.

#include <string>

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace NorvoKit {

class ListenToEvent {
public:
    enum class AcceptedTypes { None = 0, Void = 1, Int = 2, Float = 3, String = 4, Bool = 5 };
    enum class NumberRelations { Any = 0, Equals = 1, GreaterThan = 2, LessThan = 3, GreaterThanOrEqual = 4, LessThanOrEqual = 5 };
    enum class StringRelations { Any = 0, Equals = 1, Contiains = 2, EndsWith = 3, StartsWith = 4 };
    enum class BoolRelations { Any = 0, True = 1, False = 2 };

    engine::Handle<engine::Object> Target;
    std::string ComponentName;
    std::string EventName;
    engine::Event<> OnEventFulfilled;
    NumberRelations numberRelation = NumberRelations::Any;
    float numberToCompareAgainst = 0;
    StringRelations stringRelation = StringRelations::Any;
    std::string stringToCompareAgainst;
    BoolRelations boolRelation = BoolRelations::Any;
    engine::Event<>* targetEvent = nullptr;
    engine::Event<int>* intTargetEvent = nullptr;
    engine::Event<float>* floatTargetEvent = nullptr;
    engine::Event<std::string>* stringTargetEvent = nullptr;
    engine::Event<bool>* boolTargetEvent = nullptr;
    AcceptedTypes selectedType = AcceptedTypes::None;

    ListenToEvent() = default;
    // A copy (a component cloned from a template) keeps the configuration but not the binding.
    ListenToEvent(const ListenToEvent& o);
    ListenToEvent& operator=(const ListenToEvent& o);
    ~ListenToEvent();

    // Finds and keeps the event; onEventFulfilled becomes the only listener of OnEventFulfilled.
    bool Initialize(std::function<void()> onEventFulfilled);
    // The same lookup up to the event, handing it out without keeping it (inspection tools).
    bool PreInitialization(engine::EventBase*& evFieldValue);
    void StartListening();
    void StopListening();

    // The handlers subscribed to the found event.
    void EventFired();
    void EventFired(int a);
    void EventFired(float a);
    void EventFired(const std::string& a);
    void EventFired(bool a);

private:
    bool Lookup(engine::EventBase*& found, engine::Object*& owner);
    void ClearBinding();
    bool Compare(float a) const;
    // The owner of the kept event; a destroyed owner's event is never touched again.
    engine::Handle<engine::Object> owner_;
    engine::ListenerId subscription_ = 0;
    engine::ListenerId fulfilledListener_ = 0;
};

}  // namespace NorvoKit
