#pragma once
// Routines: functions that wait across frames, written as C++20 coroutines returning Routine.
//
//     engine::Routine Blink(Light* light) {
//         co_await engine::WaitForSeconds(0.5f);      // scaled game time
//         light->on = false;
//         co_await engine::NextFrame{};
//         co_await engine::WaitUntil([&] { return ready; });
//         co_await OtherRoutine();                     // runs it and waits for its end
//     }
//     RoutineHandle h = component->StartRoutine(Blink(light));
//
// A routine runs on a host component: it starts at once (up to its first wait) and ends silently
// when the host is disabled, deactivated or destroyed. The scheduler resumes waiting routines
// after Update (frame and time waits), after each physics step (NextPhysicsStep) and at the end
// of the frame (EndOfFrame).

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "engine/core/Object.h"

namespace engine {

class Component;

// What a suspended routine is waiting for.
struct RoutineWait {
    enum class Kind : uint8_t { NextFrame, ScaledTime, RealTime, EndOfFrame, PhysicsStep, Predicate, Child };
    Kind kind = Kind::NextFrame;
    double until = 0;                    // ScaledTime / RealTime deadline
    std::function<bool()> predicate;     // Predicate: resume once it returns true
    uint64_t child = 0;                  // Child: the routine id waited on
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        // Coroutine frames come from the reused blocks (engine/core/BlockRecycler.h), so routines
        // started every frame (a sinking corpse, a flash) allocate nothing once a frame of their
        // size has been used and given back.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    // Hands the coroutine over to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }
    bool Valid() const { return static_cast<bool>(handle_); }

private:
    Handle handle_;
};

// Awaiting a routine starts it on the same host and waits for its end.
struct RoutineAwaiter {
    Routine routine;
    uint64_t childId = 0;
    bool await_ready() const noexcept { return !routine.Valid(); }
    bool await_suspend(Routine::Handle parent);
    void await_resume() const noexcept {}
};
inline RoutineAwaiter operator co_await(Routine&& r) { return RoutineAwaiter{std::move(r)}; }

// A started routine; stop it through its host, or with RoutineScheduler::Stop.
struct RoutineHandle {
    uint64_t id = 0;
    bool IsValid() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
inline void SetWait(std::coroutine_handle<Routine::promise_type> h, RoutineWait w) { h.promise().wait = std::move(w); }
double ScaledNow();
double RealNow();
}  // namespace detail

// Waits `seconds` of scaled game time (frozen at time scale 0). Holds no state of its own, so
// one instance can be shared by every routine that waits that long.
struct WaitForSeconds {
    float seconds = 0;
    explicit WaitForSeconds(float s) : seconds(s) {}
    struct Awaiter {
        float seconds;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Routine::Handle h) const {
            detail::SetWait(h, {RoutineWait::Kind::ScaledTime, detail::ScaledNow() + seconds, {}, 0});
        }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const { return Awaiter{seconds}; }
};

// Waits `seconds` of real time; goes on while the game is paused.
struct WaitForSecondsRealtime {
    float seconds = 0;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    struct Awaiter {
        float seconds;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Routine::Handle h) const {
            detail::SetWait(h, {RoutineWait::Kind::RealTime, detail::RealNow() + seconds, {}, 0});
        }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const { return Awaiter{seconds}; }
};

template <RoutineWait::Kind K>
struct SimpleWait {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h, {K, 0, {}, 0}); }
    void await_resume() const noexcept {}
};
// Resumes in the next frame, after Update.
using NextFrame = SimpleWait<RoutineWait::Kind::NextFrame>;
// Resumes at the end of this frame, after LateUpdate.
using EndOfFrame = SimpleWait<RoutineWait::Kind::EndOfFrame>;
// Resumes after the next physics step.
using NextPhysicsStep = SimpleWait<RoutineWait::Kind::PhysicsStep>;

// Resumes, checked once a frame after Update, once the predicate holds.
// With g++ 12, a predicate that owns what it captures (a shared pointer, a string) must be kept in
// a named wait, `WaitUntil w(pred); co_await w;`: that compiler destroys a temporary made inside a
// co_await expression twice. Predicates capturing only references and plain values are safe inline.
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle h) { detail::SetWait(h, {RoutineWait::Kind::Predicate, 0, std::move(predicate), 0}); }
    void await_resume() const noexcept {}
};
// Resumes once the predicate no longer holds.
inline WaitUntil WaitWhile(std::function<bool()> p) {
    return WaitUntil([p = std::move(p)] { return !p(); });
}

// Runs the routines of every host. One per runtime.
class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();

    // Starts a routine on `host`: it runs at once up to its first wait.
    RoutineHandle Start(Component* host, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Component* host);
    bool IsRunning(RoutineHandle handle) const;
    size_t RunningCount() const;
    // Makes room for `count` routines live at once on `host`, so that starting that many on it
    // allocates nothing (a host that runs one routine per enemy it touches, say).
    void Reserve(const Component* host, size_t count);

    // Resumes the routines whose frame, time or predicate wait is over (after Update).
    void ResumeFrame(int frame);
    // Resumes the routines waiting for the end of this frame, or for a physics step.
    void ResumeEndOfFrame();
    void ResumePhysicsStep();

    // Used by awaiting a routine: starts `child` on the host of `parent`.
    uint64_t StartChild(Routine::Handle parent, Routine child);

    static RoutineScheduler* Current();

private:
    struct Entry;
    void Resume(size_t index);
    void ResumeWaiting(RoutineWait::Kind kind);
    void Finish(size_t index);
    void Sweep();
    struct Impl;
    Impl* impl_;
};

}  // namespace engine
