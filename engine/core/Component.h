#pragma once
// Component: behaviour attached to a scene object.
//
// Lifecycle, in this order (the runtime drives it and tests pin it down):
//   Awake      once, inside Instantiate before it returns, or when the object is first activated
//              if it was created inactive; objects in pre-order (a parent before its children),
//              components in the order their object lists them. When a scene loads, Awake and
//              OnEnable run over all its components sorted by their type's execution order
//              (lower first), then by scene order.
//   OnEnable   each time the component becomes enabled on an object active in the hierarchy
//              (right after Awake for a component that starts enabled)
//   Start      once, before the component's first FixedUpdate or Update
//   FixedUpdate each physics step; Update each frame; LateUpdate after every Update
//   OnTriggerEnter / OnTriggerStay / OnTriggerExit, OnCollisionEnter
//              after each physics step that reports them (engine/physics), on every component of
//              both objects of the pair, with the other object's collider; the step runs after
//              FixedUpdate. An exit whose other collider has been destroyed is not delivered.
//              Trigger pairs are kept only while either object has a component whose type
//              overrides a trigger callback (kCallbackTrigger): an object that gains its first
//              one while it overlaps something gets enter at the next step, then stay.
//   OnDisable  when it is disabled, its object deactivated, or before it is destroyed
//   OnDestroy  when it is destroyed (deferred to the end of the frame), if it was awake
// Per-frame callbacks are opt-in: a type that does not override Update is not in the update list.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;

enum CallbackFlags : uint8_t {
    kCallbackUpdate = 1,
    kCallbackFixedUpdate = 2,
    kCallbackLateUpdate = 4,
    // Overrides OnTriggerEnter, OnTriggerStay or OnTriggerExit: the physics step keeps the trigger
    // pairs of its object's colliders (pairs nobody on either side hears are never made).
    kCallbackTrigger = 8,
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject* GetGameObject() const { return gameObject_; }
    Transform* GetTransform() const;

    // The component's own switch; it runs only while enabled on an active object.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, not destroyed, on an object active in the hierarchy. Kept up to date by every change
    // of those (the switch, destruction, activation and reparenting of the object or a parent), so
    // the update lists and the physics step read one flag.
    bool IsActiveAndEnabled() const { return activeAndEnabled_; }
    bool IsAwake() const { return awake_; }
    bool IsDestroyed() const { return destroyed_; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Physics callbacks; `other` is the collider of the other object (alive for this call only).
    virtual void OnTriggerEnter(Collider* other) { (void)other; }
    virtual void OnTriggerStay(Collider* other) { (void)other; }
    virtual void OnTriggerExit(Collider* other) { (void)other; }
    virtual void OnCollisionEnter(Collider* other) { (void)other; }

    // Routines hosted by this component.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Calls a registered method of this component by name after `delay` seconds of game time,
    // then every `repeatRate` seconds for InvokeRepeating. An unknown method is reported here.
    void Invoke(const std::string& method, float delay);
    void InvokeRepeating(const std::string& method, float delay, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(const std::string& method);
    bool IsInvoking() const;
    bool IsInvoking(const std::string& method) const;

    // Shortcuts to the object's components.
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    std::string ToString() const override;

    uint8_t CallbackMask() const { return callbacks_; }

private:
    friend class GameObject;
    friend class World;
    template <class T> friend std::unique_ptr<Component> MakeComponent();
    friend std::unique_ptr<Component> MakeComponent(const class TypeInfo*);

    GameObject* gameObject_ = nullptr;
    uint8_t callbacks_ = 0;
    bool enabled_ = true;
    bool awake_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroyed_ = false;
    bool pendingStart_ = false;
    bool activeAndEnabled_ = false;  // see IsActiveAndEnabled
    // Brings activeAndEnabled_ up to date after its switch, destruction, object or object's
    // activity changed.
    void RefreshActive();
    int32_t listIndex_[3] = {-1, -1, -1};  // slots in the world's update lists
};

// The per-frame and trigger callbacks a type overrides.
template <class T>
constexpr uint8_t CallbackMaskOf() {
    using Physics = void (Component::*)(Collider*);
    uint8_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kCallbackUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kCallbackFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kCallbackLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), Physics> ||
                  !std::is_same_v<decltype(&T::OnTriggerStay), Physics> ||
                  !std::is_same_v<decltype(&T::OnTriggerExit), Physics>)
        m |= kCallbackTrigger;
    return m;
}

template <class T>
std::unique_ptr<Component> MakeComponent() {
    auto c = std::make_unique<T>();
    c->callbacks_ = CallbackMaskOf<T>();
    return c;
}

}  // namespace engine
