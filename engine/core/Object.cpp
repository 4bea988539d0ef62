/*
 * Gives each live object a table slot and lets handles detect its end by comparing generations.
 * Construction reuses a freed slot or appends one; destruction empties the slot, raises its
 * generation and frees the index. Resolve reads a raw view of the slot vector, so that view is
 * published again after each append.
 */
#include "engine/core/Object.h"

#include <typeindex>

#include "engine/data/Registry.h"

namespace engine {

struct ObjectTableAccess {
    using Slot = Object::Slot;
    static void Publish(const std::vector<Slot>& slots) {
        Object::slots_ = slots.data();
        Object::slotCount_ = slots.size();
    }
    static void Withdraw() {
        Object::slots_ = nullptr;
        Object::slotCount_ = 0;
    }
};

namespace {

using Slot = ObjectTableAccess::Slot;

struct ObjectTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty: the null id
    std::vector<uint32_t> freeList;
    size_t live = 0;
    int64_t nextInstanceId = 1;
    ObjectTable() { ObjectTableAccess::Publish(slots); }
    // With the count back at 0, Resolve returns null for every id instead of reading released
    // storage.
    ~ObjectTable() { ObjectTableAccess::Withdraw(); }
};

ObjectTable& Table() {
    static ObjectTable table;
    return table;
}

}  // namespace

Object::Object() {
    ObjectTable& t = Table();
    uint32_t index;
    if (!t.freeList.empty()) {
        index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back(Slot{});
        ObjectTableAccess::Publish(t.slots);
    }
    t.slots[index].object = this;
    id_ = ObjectId{index, t.slots[index].generation};
    instanceId_ = t.nextInstanceId++;
    ++t.live;
}

Object::~Object() {
    ObjectTable& t = Table();
    Slot& slot = t.slots[id_.index];
    slot.object = nullptr;
    // For example, id {5, 1} stops matching once slot 5 moves to generation 2, even after a new
    // object takes the slot.
    ++slot.generation;  // every handle to this object now reads null
    t.freeList.push_back(id_.index);
    --t.live;
}

size_t Object::LiveCount() { return Table().live; }

const TypeInfo* Object::Type() const { return Registry::Find(std::type_index(typeid(*this))); }

std::string Object::TypeName() const {
    const TypeInfo* type = Type();
    return type ? type->Name() : std::string("Object");
}

std::string Object::ToString() const { return name_ + " (" + TypeName() + ")"; }

}  // namespace engine
