#pragma once
// Multicast events. An Event<Args...> holds code listeners (functions, or methods bound to an
// object that are cut when the object is destroyed) and designer-wired listeners read from data
// (target object, method by name, and either a constant argument or the event's own).
// Invoke calls the listeners present when it begins and allocates nothing; a listener may add or
// remove listeners (removal is at once, additions wait for the next invoke), invoke the event
// again, or destroy the emitter's owner (destruction waits for the end of the frame).

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/data/Value.h"

namespace engine {

class MethodInfo;

// One designer-wired listener: call `method` on `target`, with `argument` when `useEventArgument`
// is false, or with the event's first argument otherwise.
struct PersistentListener {
    Handle<Object> target;
    const MethodInfo* method = nullptr;
    Value argument;
    bool useEventArgument = false;
};

// The part of every event that the data loader and the registry see.
class EventBase {
public:
    virtual ~EventBase() = default;
    virtual std::vector<ValueType> ArgumentTypes() const = 0;
    void AddPersistentListener(PersistentListener l) { persistent_.push_back(std::move(l)); }
    const std::vector<PersistentListener>& PersistentListeners() const { return persistent_; }
    void ClearPersistentListeners() { persistent_.clear(); }

protected:
    // Calls every persistent listener whose target is alive; `first` is the event's first argument.
    void InvokePersistent(const Value& first) const;
    std::vector<PersistentListener> persistent_;
};

using ListenerId = uint64_t;

template <class... Args>
class Event : public EventBase {
public:
    using Function = std::function<void(Args...)>;

    Event() = default;
    // Copying an event (a component cloned from a template) copies only the designer-wired listeners.
    Event(const Event& o) : EventBase(o) {}
    Event& operator=(const Event& o) {
        persistent_ = o.persistent_;
        return *this;
    }

    // Adds a code listener; the id removes it.
    ListenerId AddListener(Function f) { return Add(std::move(f), {}, {}); }

    // Adds a method of an object; the connection is cut once the object is destroyed. The method
    // is kept in the listener itself (no function object), so listening and stopping, as pooled
    // units do each time they come and go, allocate nothing once the list has its room.
    template <class T>
    ListenerId AddListener(T* target, void (T::*method)(Args...)) {
        ListenerId id = ++nextId_;
        listeners_.push_back(Listener{id, nullptr, &CallMethod<T, void (T::*)(Args...)>, target->Id(), KeyOf(method)});
        return id;
    }

    // Adds `Method` of `record`, a part of `owner` that is no object of its own (an AI behaviour or
    // condition kept inside its controller): called while `owner` lives, cut once it is destroyed.
    // Kept in the listener like a method of an object, so it allocates nothing either.
    template <auto Method, class C>
    ListenerId AddListener(const Object* owner, C* record) {
        ListenerId id = ++nextId_;
        Key k{};
        std::memcpy(k.data(), &record, sizeof(C*));
        listeners_.push_back(Listener{id, nullptr, &CallRecord<C, Method>, owner->Id(), k});
        return id;
    }

    void RemoveListener(ListenerId id) {
        for (auto& l : listeners_)
            if (l.id == id) l.removed = true;
        Compact();
    }
    template <class T>
    void RemoveListener(T* target, void (T::*method)(Args...)) {
        auto key = KeyOf(method);
        for (auto& l : listeners_)
            if (!l.removed && l.owner == target->Id() && l.key == key && l.method == &CallMethod<T, void (T::*)(Args...)>) {
                l.removed = true;
                break;
            }
        Compact();
    }
    // Removes the code listeners (designer-wired ones stay, as they are part of the data).
    void RemoveAllListeners() {
        for (auto& l : listeners_) l.removed = true;
        Compact();
    }
    // Makes room for `listeners` code listeners in all, so that listeners joining up to that count
    // allocate nothing: an object that others come and go listening to (an enemy the weapons
    // target) makes its room once, at creation. Changes nothing else, and is safe during an invoke.
    void Reserve(size_t listeners) { listeners_.reserve(listeners); }
    // The room made for code listeners.
    size_t ListenerCapacity() const { return listeners_.capacity(); }
    size_t ListenerCount() const {
        size_t n = 0;
        for (auto& l : listeners_) n += l.removed ? 0 : 1;
        return n;
    }

    // Calls every listener present when the invoke begins, in the order added. Listeners added
    // meanwhile wait for the next invoke; removed ones are skipped at once. Allocates nothing.
    void Invoke(Args... args) const {
        if (!persistent_.empty()) {
            if constexpr (sizeof...(Args) > 0) InvokePersistent(FirstValue(args...));
            else InvokePersistent(Value{});
        }
        if (listeners_.empty()) return;
        ++dispatching_;
        const size_t count = listeners_.size();
        for (size_t i = 0; i < count; ++i) {
            const Listener& l = listeners_[i];
            if (l.removed) continue;
            // Copied here: the list may grow (and move) while the listener runs.
            if (l.method) {
                const Thunk method = l.method;
                const Key key = l.key;
                if (Object* target = Object::Resolve(l.owner)) method(target, key, args...);
                continue;
            }
            std::shared_ptr<Function> fn = l.fn;
            (*fn)(args...);
        }
        --dispatching_;
        if (dispatching_ == 0 && hasRemoved_) const_cast<Event*>(this)->Compact();
    }

    std::vector<ValueType> ArgumentTypes() const override {
        if constexpr ((IsValueType<Args>() && ...)) return {ValueTypeOf<Args>()...};
        else return {};
    }

private:
    using Key = std::array<char, 16>;
    // Calls the method whose pointer is stored in the key on the resolved target.
    using Thunk = void (*)(Object*, const Key&, Args...);
    struct Listener {
        ListenerId id;
        std::shared_ptr<Function> fn;  // a code listener; null for a method
        Thunk method = nullptr;        // a method of `owner`, or of a record `owner` holds
        ObjectId owner;
        Key key;
        bool removed = false;
    };

    template <class T, class M>
    static void CallMethod(Object* target, const Key& key, Args... a) {
        M method;
        std::memcpy(&method, key.data(), sizeof(M));
        (static_cast<T*>(target)->*method)(a...);
    }

    // Calls `Method` on the record whose address is stored in the key; the owner only gates it.
    template <class C, auto Method>
    static void CallRecord(Object*, const Key& key, Args... a) {
        C* record;
        std::memcpy(&record, key.data(), sizeof(C*));
        (record->*Method)(a...);
    }

    template <class M>
    static Key KeyOf(M method) {
        static_assert(sizeof(M) <= sizeof(Key));
        Key k{};
        std::memcpy(k.data(), &method, sizeof(M));
        return k;
    }
    template <class A, class... Rest>
    static Value FirstValue(const A& a, const Rest&...) {
        if constexpr (IsValueType<A>()) return ToValue(a);
        else return Value{};
    }

    ListenerId Add(Function f, ObjectId owner, Key key) {
        ListenerId id = ++nextId_;
        listeners_.push_back(Listener{id, std::make_shared<Function>(std::move(f)), nullptr, owner, key});
        return id;
    }
    // Drops removed listeners, unless an invoke is walking the list (it compacts when done).
    void Compact() {
        hasRemoved_ = true;
        if (dispatching_ > 0) return;
        std::erase_if(listeners_, [](const Listener& l) { return l.removed; });
        hasRemoved_ = false;
    }

    std::vector<Listener> listeners_;
    ListenerId nextId_ = 0;
    mutable int dispatching_ = 0;
    bool hasRemoved_ = false;
};

}  // namespace engine
