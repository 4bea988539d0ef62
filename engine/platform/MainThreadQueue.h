#pragma once
// The hand-over from the outside services to the game. The real SDKs finish their work on their
// own threads; the game only ever hears of it on the main thread, at the start of a frame, when
// the platform's frame hook drains this queue. Each entry is due at a moment of real time
// (Time::RealtimeAsDouble), so a stand-in's "answers after 0.3 s" lands on the same frame in
// every headless run, whatever the machine's speed: when an entry falls due, the drain waits for
// its worker to finish before running the continuation.

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    MainThreadQueue() = default;
    // Waits for the workers still running; their continuations are dropped.
    ~MainThreadQueue();
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    // Runs `fn` on the main thread at the first drain at or after `dueRealTime` (seconds of real
    // time). Safe from any thread.
    void Post(std::function<void()> fn, double dueRealTime = 0);

    // Main thread: runs `work` on a worker thread now, and `then(result)` on the main thread at
    // the first drain at least `delaySeconds` of real time from now (and after the work ended).
    template <class R>
    void RunOnWorker(double delaySeconds, std::function<R()> work, std::function<void(R)> then) {
        auto result = std::make_shared<std::optional<R>>();
        std::shared_future<void> done =
            std::async(std::launch::async, [work = std::move(work), result] { result->emplace(work()); }).share();
        Add(Entry{Now() + delaySeconds, 0, done, [then = std::move(then), result] { then(std::move(**result)); }});
    }

    // Main thread: runs every entry due at `now`, in due order (posting order among equals).
    // Entries posted while draining wait for the next drain.
    void Drain(double now);
    // Entries not yet run.
    size_t Pending() const;

private:
    struct Entry {
        double due = 0;
        uint64_t order = 0;
        std::shared_future<void> work;  // invalid when there is no worker
        std::function<void()> fn;
    };
    static double Now();
    void Add(Entry e);

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    uint64_t nextOrder_ = 0;
};

}  // namespace engine
