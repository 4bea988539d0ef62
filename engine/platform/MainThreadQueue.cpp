/*
 * Keeps timed entries in one mutex-guarded list and takes the due ones out before running them, so
 * no callback runs with the lock held and a callback may post again without deadlock.
 */
#include "engine/platform/MainThreadQueue.h"

#include <algorithm>

#include "engine/time/Time.h"

namespace engine {

MainThreadQueue::~MainThreadQueue() {
    std::vector<Entry> left;
    {
        std::lock_guard lock(mutex_);
        left.swap(entries_);
    }
    for (auto& e : left)
        if (e.work.valid()) e.work.wait();
}

double MainThreadQueue::Now() { return Time::RealtimeAsDouble(); }

void MainThreadQueue::Post(std::function<void()> fn, double dueRealTime) {
    Add(Entry{dueRealTime, 0, {}, std::move(fn)});
}

void MainThreadQueue::Add(Entry e) {
    std::lock_guard lock(mutex_);
    e.order = nextOrder_++;
    entries_.push_back(std::move(e));
}

void MainThreadQueue::Drain(double now) {
    std::vector<Entry> due;
    {
        std::lock_guard lock(mutex_);
        // Entries not yet due go to the front: with now at 2, dues 1, 3, 2 leave 3 queued and hand
        // over 1 and 2.
        auto split = std::stable_partition(entries_.begin(), entries_.end(), [now](const Entry& e) { return e.due > now; });
        due.assign(std::make_move_iterator(split), std::make_move_iterator(entries_.end()));
        entries_.erase(split, entries_.end());
    }
    std::sort(due.begin(), due.end(),
              [](const Entry& a, const Entry& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    for (auto& e : due) {
        // Blocks until the worker ends, because fn reads the result it stores.
        if (e.work.valid()) e.work.wait();
        e.fn();
    }
}

size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace engine
