// The designer-wired half of every event: calling the listeners read from data.

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/data/Registry.h"

namespace engine {

void EventBase::InvokePersistent(const Value& first) const {
    // By index, without a copy: the list only changes when data is loaded, and a shrink is noticed.
    const size_t count = persistent_.size();
    for (size_t i = 0; i < count && i < persistent_.size(); ++i) {
        Object* target = persistent_[i].target.Get();
        if (!target || !persistent_[i].method) continue;
        if (auto* c = dynamic_cast<Component*>(target); c && c->IsDestroyed()) continue;
        // The listener is copied only for a constant argument (the call may load data into this event).
        if (persistent_[i].useEventArgument) {
            persistent_[i].method->Invoke(target, first);
        } else {
            PersistentListener l = persistent_[i];
            l.method->Invoke(target, l.argument);
        }
    }
}

}  // namespace engine
