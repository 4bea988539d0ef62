#pragma once
// SmallList<T, N>: a list that keeps its first N items inside itself and moves to the heap only
// past that. The per-frame snapshots (the handles of the components an animation event calls, the
// listeners of an effect) are built on the stack with it: they are short, made every frame, and
// must outlive calls that may change the list they were taken from.

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

template <class T, size_t N>
class SmallList {
public:
    SmallList() = default;
    // A copy of `range`, in order.
    template <class Range>
    explicit SmallList(const Range& range) {
        for (const auto& item : range) push_back(item);
    }

    void push_back(const T& item) {
        if (size_ < N) {
            inline_[size_++] = item;
            return;
        }
        if (size_ == N) heap_.assign(inline_.begin(), inline_.end());
        heap_.push_back(item);
        ++size_;
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T* begin() const { return size_ > N ? heap_.data() : inline_.data(); }
    const T* end() const { return begin() + size_; }
    const T& operator[](size_t i) const { return begin()[i]; }

private:
    std::array<T, N> inline_{};
    std::vector<T> heap_;  // every item once there are more than N
    size_t size_ = 0;
};

}  // namespace engine
