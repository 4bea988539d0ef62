#pragma once
// TweenEvent: the listener list of a tween's step, completion and stop. A tween raises its update
// event every frame, so this list is built to cost nothing but the calls: no snapshot copy, no
// allocation once its storage has grown (clearing keeps the capacity, and a small capture fits
// inside std::function). A listener may add listeners or clear the list while it runs: additions
// take part from the next raise, and a clear stops the current raise after that listener.

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace NorvoKit::QTweeners {

template <class... Args>
class TweenEvent {
public:
    using Function = std::function<void(Args...)>;

    // Adds a listener; cost: a move, plus an allocation only while the list is still growing.
    void AddListener(Function f) {
        if (depth_ > 0) pending_.push_back(std::move(f));
        else listeners_.push_back(std::move(f));
    }
    // Removes every listener (during a raise, the remaining ones of that raise are skipped).
    void RemoveAllListeners() {
        if (depth_ > 0) {
            cleared_ = true;
            pending_.clear();
        } else {
            listeners_.clear();
        }
    }
    // Makes room for `count` listeners, so adding them allocates nothing more than each one's own state.
    void Reserve(size_t count) { listeners_.reserve(count); }
    size_t ListenerCount() const { return cleared_ ? pending_.size() : listeners_.size() + pending_.size(); }

    // Calls every listener in the order they were added.
    void Invoke(Args... args) {
        if (listeners_.empty()) return;
        ++depth_;
        const size_t n = listeners_.size();
        for (size_t i = 0; i < n && !cleared_; ++i) listeners_[i](args...);
        if (--depth_ == 0) {
            if (cleared_) {
                listeners_.clear();
                cleared_ = false;
            }
            for (auto& f : pending_) listeners_.push_back(std::move(f));
            pending_.clear();
        }
    }

private:
    std::vector<Function> listeners_;
    std::vector<Function> pending_;  // added during a raise
    int depth_ = 0;
    bool cleared_ = false;
};

}  // namespace NorvoKit::QTweeners
