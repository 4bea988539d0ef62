#pragma once
// IdTable: a small table of values by object id, for the weapons' run-time records (an enemy
// frozen, an enemy shocked, its effect). The entries sit side by side in one vector that keeps its
// room once grown, so adding and removing records, as each burst does for every enemy it
// reaches, allocates nothing after warm-up; a lookup walks the entries (the tables hold a few
// dozen at most). Removing an entry moves the last one into its place: an erase invalidates
// iterators and references into the table, and the order of the entries is not kept.

#include <utility>
#include <vector>

#include "engine/core/Object.h"

template <class V>
class IdTable {
public:
    using Entry = std::pair<engine::ObjectId, V>;
    using iterator = typename std::vector<Entry>::iterator;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    explicit IdTable(size_t room = 32) { entries_.reserve(room); }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    iterator find(engine::ObjectId id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->first == id) return it;
        return entries_.end();
    }
    const_iterator find(engine::ObjectId id) const {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->first == id) return it;
        return entries_.end();
    }
    bool contains(engine::ObjectId id) const { return find(id) != end(); }
    // The value under `id`, added (value-initialised) when absent.
    V& operator[](engine::ObjectId id) {
        if (auto it = find(id); it != end()) return it->second;
        return entries_.emplace_back(id, V{}).second;
    }
    void erase(iterator it) {
        if (it + 1 != entries_.end()) *it = std::move(entries_.back());
        entries_.pop_back();
    }
    // Empties the table and keeps its room.
    void clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
};
