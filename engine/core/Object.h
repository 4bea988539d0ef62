#pragma once
// Object: the base of everything the game names and refers to across frames (scene objects,
// components, data assets). Each live object owns a slot in the process-wide object table; a
// Handle holds the slot's index and generation and reads null once the object is gone, so no
// game code needs a raw pointer that outlives a frame.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class TypeInfo;

struct ObjectId {
    uint32_t index = 0;       // 0 is never a live slot
    uint32_t generation = 0;
    constexpr bool operator==(const ObjectId&) const = default;
    constexpr bool IsNull() const { return index == 0; }
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    ObjectId Id() const { return id_; }
    // Unique for the whole run, never reused (the table slot may be).
    int64_t InstanceId() const { return instanceId_; }

    // The registered type of this object; null for types that never registered.
    const TypeInfo* Type() const;
    // Full registered type name ("NorvoKit.UtilitiesSettings"), or "Object".
    std::string TypeName() const;
    // "Name (TypeName)", as the log shows a context object.
    virtual std::string ToString() const;

    // Resolves an id to its object, or null when the object is gone or the slot reused. Inline:
    // every handle use comes through here.
    static Object* Resolve(ObjectId id) {
        if (id.index == 0 || id.index >= slotCount_) return nullptr;
        const Slot& slot = slots_[id.index];
        return slot.generation == id.generation ? slot.object : nullptr;
    }
    // Number of live objects in the table (for tests and statistics).
    static size_t LiveCount();

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    friend struct ObjectTableAccess;
    // The object table's slots as Resolve reads them: set by the table whenever its storage
    // moves, cleared when it goes at exit.
    static inline const Slot* slots_ = nullptr;
    static inline size_t slotCount_ = 0;

    ObjectId id_;
    int64_t instanceId_ = 0;
    std::string name_;
};

// A weak reference to an object of type T. Cheap to copy; every use re-checks the table.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(const T* object) : id_(object ? object->Id() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Handle(const Handle<U>& other) : id_(other.Id()) {}

    // The object, or null once it has been destroyed.
    T* Get() const { return static_cast<T*>(Object::Resolve(id_)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& o) const { return id_ == o.id_; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    ObjectId Id() const { return id_; }
    void Reset() { id_ = {}; }

    // Handle to a derived type when the object is one, else null.
    template <class U>
    Handle<U> As() const {
        return Handle<U>(dynamic_cast<U*>(Get()));
    }

private:
    ObjectId id_;
};

template <class T>
Handle<T> MakeHandle(const T* object) {
    return Handle<T>(object);
}

}  // namespace engine
