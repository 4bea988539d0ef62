#pragma once
// The interface's component kinds kept by the world (canvases, canvas groups, masks, layout
// groups, fitters, layout elements, graphics), so the walks that run several times a frame
// (layout, raycasts, drawing) pass over an object holding none of a kind with a bit test instead
// of a scan of its components. Every answer is what the scan would give.

#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "engine/core/World.h"

namespace engine {

// Starts the world's lists of those kinds (a walk over the scene the first time, nothing later).
void KeepUiKinds(World& world);

// The component as a T, or null: dynamic_cast's answer, remembered per dynamic type (the answer
// depends on nothing else), so the scans that test every component of every element several
// times a frame pay a pointer lookup instead of a search of the type's bases by name.
template <class T>
T* UiCast(Component* c) {
    static_assert(std::is_base_of_v<Component, T>);
    // Open addressing over the type_info's address; at most a few dozen types ever meet a scan.
    struct Slot {
        const std::type_info* type = nullptr;
        bool is = false;
    };
    static thread_local Slot slots[128];
    if (!c) return nullptr;
    const std::type_info* type = &typeid(*c);
    size_t i = (reinterpret_cast<uintptr_t>(type) >> 4) & 127;
    for (size_t probes = 0; probes < 128; ++probes, i = (i + 1) & 127) {
        Slot& slot = slots[i];
        if (slot.type == type) return slot.is ? static_cast<T*>(c) : nullptr;
        if (!slot.type) {
            T* t = dynamic_cast<T*>(c);
            slot.type = type;
            slot.is = t != nullptr;
            return t;
        }
    }
    return dynamic_cast<T*>(c);  // a full table: asked directly
}
template <class T>
const T* UiCast(const Component* c) { return UiCast<T>(const_cast<Component*>(c)); }

// False only when `object` certainly holds no T (see World::MightHold).
template <class T>
bool MayHold(const GameObject* object) {
    const World* w = World::Current();
    return !w || w->MightHold<T>(object);
}

}  // namespace engine
