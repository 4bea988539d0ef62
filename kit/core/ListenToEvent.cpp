/*
 * Turns a target and an event name set in data into a live subscription. Lookup finds the owner
 * and its event, Initialize stores the event in the one typed pointer that matches selectedType,
 * and StartListening subscribes a handler to it. The handler tests the argument and raises
 * OnEventFulfilled when the condition holds. Initialize must succeed before StartListening has any
 * effect, and the subscription must be dropped before the pointers are cleared, because removing
 * it needs them.
 */
#include "kit/core/ListenToEvent.h"

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"

namespace NorvoKit {

// The event pointers, owner and subscription id keep their empty defaults. The original's
// subscription calls back into the original, so the copy needs its own Initialize and
// StartListening.
ListenToEvent::ListenToEvent(const ListenToEvent& o)
    : Target(o.Target),
      ComponentName(o.ComponentName),
      EventName(o.EventName),
      OnEventFulfilled(o.OnEventFulfilled),
      numberRelation(o.numberRelation),
      numberToCompareAgainst(o.numberToCompareAgainst),
      stringRelation(o.stringRelation),
      stringToCompareAgainst(o.stringToCompareAgainst),
      boolRelation(o.boolRelation),
      selectedType(o.selectedType) {}

ListenToEvent& ListenToEvent::operator=(const ListenToEvent& o) {
    // Without this check, self-assignment would drop the object's own binding.
    if (this == &o) return *this;
    // Unsubscribe first: once ClearBinding has run, the old event can't be reached and would keep
    // calling this object.
    StopListening();
    ClearBinding();
    Target = o.Target;
    ComponentName = o.ComponentName;
    EventName = o.EventName;
    OnEventFulfilled = o.OnEventFulfilled;
    numberRelation = o.numberRelation;
    numberToCompareAgainst = o.numberToCompareAgainst;
    stringRelation = o.stringRelation;
    stringToCompareAgainst = o.stringToCompareAgainst;
    boolRelation = o.boolRelation;
    selectedType = o.selectedType;
    return *this;
}

// The subscribed lambdas capture this, so none may outlive the object.
ListenToEvent::~ListenToEvent() { StopListening(); }

void ListenToEvent::ClearBinding() {
    targetEvent = nullptr;
    intTargetEvent = nullptr;
    floatTargetEvent = nullptr;
    stringTargetEvent = nullptr;
    boolTargetEvent = nullptr;
    owner_.Reset();
}

// Resolves Target to the owner and then to the event registered under EventName. It fails on an
// unset target, a missing component, an unknown event name or a null event; owner may already be
// set by then, so callers use it only on success.
bool ListenToEvent::Lookup(engine::EventBase*& found, engine::Object*& owner) {
    engine::Object* target = Target.Get();
    if (!target) return false;
    // A component target is swapped for its scene object, and Target keeps that change.
    // ComponentName therefore decides which component is used, even if another one was assigned.
    if (auto* component = dynamic_cast<engine::Component*>(target)) {
        target = component->GetGameObject();
        Target = target;
        if (!target) return false;
    }
    // A target that is not a scene object, such as a data asset, owns the event itself.
    owner = target;
    if (auto* object = dynamic_cast<engine::GameObject*>(target)) {
        owner = object->GetComponent(ComponentName);
        if (!owner) return false;
    }
    const engine::TypeInfo* type = owner->Type();
    const engine::EventInfo* info = type ? type->FindEvent(EventName) : nullptr;
    if (!info) return false;
    found = info->Get(owner);
    return found != nullptr;
}

bool ListenToEvent::PreInitialization(engine::EventBase*& evFieldValue) {
    engine::Object* owner = nullptr;
    evFieldValue = nullptr;
    return Lookup(evFieldValue, owner);
}

// Any earlier binding is dropped before the lookup, so a failed call leaves the link unbound.
// Listeners of OnEventFulfilled are replaced only on success.
bool ListenToEvent::Initialize(std::function<void()> onEventFulfilled) {
    StopListening();
    ClearBinding();
    engine::EventBase* found = nullptr;
    engine::Object* owner = nullptr;
    if (!Lookup(found, owner)) return false;
    // The cast gives null when the event's real type differs from selectedType: Int chosen for an
    // Event<float> leaves all five pointers null, and Initialize returns false.
    switch (selectedType) {
        case AcceptedTypes::Void: targetEvent = dynamic_cast<engine::Event<>*>(found); break;
        case AcceptedTypes::Int: intTargetEvent = dynamic_cast<engine::Event<int>*>(found); break;
        case AcceptedTypes::Float: floatTargetEvent = dynamic_cast<engine::Event<float>*>(found); break;
        case AcceptedTypes::String: stringTargetEvent = dynamic_cast<engine::Event<std::string>*>(found); break;
        case AcceptedTypes::Bool: boolTargetEvent = dynamic_cast<engine::Event<bool>*>(found); break;
        case AcceptedTypes::None: break;
    }
    if (!targetEvent && !intTargetEvent && !floatTargetEvent && !stringTargetEvent && !boolTargetEvent) return false;
    owner_ = owner;
    // Both kinds of listener go, those added by code and the persistent ones, so a repeated
    // Initialize can't make one event report twice.
    OnEventFulfilled.RemoveAllListeners();
    OnEventFulfilled.ClearPersistentListeners();
    fulfilledListener_ = onEventFulfilled ? OnEventFulfilled.AddListener(std::move(onEventFulfilled)) : 0;
    return true;
}

void ListenToEvent::StartListening() {
    // A second call while subscribed does nothing, which keeps one handler per event.
    if (!owner_ || subscription_) return;
    if (targetEvent) subscription_ = targetEvent->AddListener([this] { EventFired(); });
    else if (intTargetEvent) subscription_ = intTargetEvent->AddListener([this](int a) { EventFired(a); });
    else if (floatTargetEvent) subscription_ = floatTargetEvent->AddListener([this](float a) { EventFired(a); });
    else if (stringTargetEvent)
        subscription_ = stringTargetEvent->AddListener([this](std::string a) { EventFired(a); });
    else if (boolTargetEvent) subscription_ = boolTargetEvent->AddListener([this](bool a) { EventFired(a); });
}

void ListenToEvent::StopListening() {
    if (!subscription_) return;
    // The event lives inside its owner, so its pointer is used only while the owner handle still
    // resolves.
    if (owner_) {
        if (targetEvent) targetEvent->RemoveListener(subscription_);
        else if (intTargetEvent) intTargetEvent->RemoveListener(subscription_);
        else if (floatTargetEvent) floatTargetEvent->RemoveListener(subscription_);
        else if (stringTargetEvent) stringTargetEvent->RemoveListener(subscription_);
        else if (boolTargetEvent) boolTargetEvent->RemoveListener(subscription_);
    }
    // Cleared even when the owner is gone, since StartListening refuses to subscribe while an id
    // is held.
    subscription_ = 0;
}

// The argument stands on the left: with GreaterThan and 10, an argument of 12 passes and 10 does
// not.
bool ListenToEvent::Compare(float a) const {
    const float c = numberToCompareAgainst;
    switch (numberRelation) {
        case NumberRelations::Any: return true;
        case NumberRelations::Equals: return a == c;
        case NumberRelations::GreaterThan: return a > c;
        case NumberRelations::LessThan: return a < c;
        case NumberRelations::GreaterThanOrEqual: return a >= c;
        case NumberRelations::LessThanOrEqual: return a <= c;
    }
    return false;
}

void ListenToEvent::EventFired() { OnEventFulfilled.Invoke(); }

// Ints are compared as floats, which hold whole numbers exactly up to 16777216; beyond that,
// neighbouring values can compare equal.
void ListenToEvent::EventFired(int a) {
    if (Compare(static_cast<float>(a))) OnEventFulfilled.Invoke();
}

void ListenToEvent::EventFired(float a) {
    if (Compare(a)) OnEventFulfilled.Invoke();
}

// Matching is case-sensitive. An empty comparison text meets every relation except Equals, which
// then needs an empty argument.
void ListenToEvent::EventFired(const std::string& a) {
    const std::string& c = stringToCompareAgainst;
    bool met = false;
    switch (stringRelation) {
        case StringRelations::Any: met = true; break;
        case StringRelations::Equals: met = a == c; break;
        case StringRelations::Contiains: met = a.find(c) != std::string::npos; break;
        case StringRelations::EndsWith: met = a.ends_with(c); break;
        case StringRelations::StartsWith: met = a.starts_with(c); break;
    }
    if (met) OnEventFulfilled.Invoke();
}

void ListenToEvent::EventFired(bool a) {
    const bool met = boolRelation == BoolRelations::Any || (boolRelation == BoolRelations::True && a) ||
                     (boolRelation == BoolRelations::False && !a);
    if (met) OnEventFulfilled.Invoke();
}

}  // namespace NorvoKit

// Data refers to the enums by these names, so each number must match the enum in the header. The
// binding itself is not registered and is rebuilt by Initialize.
ENGINE_REGISTER(NorvoKit::ListenToEvent) {
    using L = NorvoKit::ListenToEvent;
    engine::Registry::DefineEnum<L::AcceptedTypes>(
        "NorvoKit.ListenToEvent.AcceptedTypes", {{"None", 0}, {"Void", 1}, {"Int", 2}, {"Float", 3}, {"String", 4}, {"Bool", 5}});
    engine::Registry::DefineEnum<L::NumberRelations>("NorvoKit.ListenToEvent.NumberRelations",
                                                      {{"Any", 0}, {"Equals", 1}, {"GreaterThan", 2}, {"LessThan", 3},
                                                       {"GreaterThanOrEqual", 4}, {"LessThanOrEqual", 5}});
    engine::Registry::DefineEnum<L::StringRelations>(
        "NorvoKit.ListenToEvent.StringRelations",
        {{"Any", 0}, {"Equals", 1}, {"Contiains", 2}, {"EndsWith", 3}, {"StartsWith", 4}});
    engine::Registry::DefineEnum<L::BoolRelations>("NorvoKit.ListenToEvent.BoolRelations",
                                                    {{"Any", 0}, {"True", 1}, {"False", 2}});
    type.Name("NorvoKit.ListenToEvent")
        .Field("Target", &L::Target, "where the event lives (a data asset by path; objects are set in code)")
        .Field("ComponentName", &L::ComponentName, "the component type on a target scene object")
        .Field("EventName", &L::EventName, "the event's registered name")
        .Field("OnEventFulfilled", &L::OnEventFulfilled)
        .Field("numberRelation", &L::numberRelation)
        .Field("numberToCompareAgainst", &L::numberToCompareAgainst)
        .Field("stringRelation", &L::stringRelation)
        .Field("stringToCompareAgainst", &L::stringToCompareAgainst)
        .Field("boolRelation", &L::boolRelation)
        .Field("selectedType", &L::selectedType, "the event's argument type");
}
