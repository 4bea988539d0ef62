#pragma once
// IdTable: a table of values by object id, for the weapons' run-time records (an enemy frozen, an
// enemy shocked, its effect). The entries sit side by side in one vector, found through a small
// open-addressed index of their positions; both keep their room once grown, so adding and removing
// records, as each burst does for every enemy it reaches, allocates nothing after warm-up, and a
// lookup reads a slot or two however many records there are (a missile's burst looks up a hundred
// enemies among a few hundred frozen ones). Removing an entry moves the last one into its place: an
// erase invalidates iterators and references into the table, and the order of the entries is not
// kept.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

template <class V>
class IdTable {
public:
    using Entry = std::pair<engine::ObjectId, V>;
    using iterator = typename std::vector<Entry>::iterator;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    explicit IdTable(size_t room = 32) {
        entries_.reserve(room);
        size_t slots = 16;
        while (slots < room * 2) slots *= 2;
        slots_.assign(slots, kEmpty);
    }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    iterator find(engine::ObjectId id) {
        const size_t slot = SlotOf(id);
        return slots_[slot] == kEmpty ? end() : begin() + slots_[slot];
    }
    const_iterator find(engine::ObjectId id) const {
        const size_t slot = SlotOf(id);
        return slots_[slot] == kEmpty ? end() : begin() + slots_[slot];
    }
    bool contains(engine::ObjectId id) const { return find(id) != end(); }
    // The value under `id`, added (value-initialised) when absent.
    V& operator[](engine::ObjectId id) {
        size_t slot = SlotOf(id);
        if (slots_[slot] != kEmpty) return entries_[static_cast<size_t>(slots_[slot])].second;
        // At most half the slots taken, so probes stay short.
        if ((entries_.size() + 1) * 2 > slots_.size()) {
            Rehash(slots_.size() * 2);
            slot = SlotOf(id);
        }
        slots_[slot] = static_cast<int32_t>(entries_.size());
        return entries_.emplace_back(id, V{}).second;
    }
    void erase(iterator it) {
        const size_t pos = static_cast<size_t>(it - entries_.begin());
        Unslot(SlotOf(it->first));
        const size_t last = entries_.size() - 1;
        if (pos != last) {
            slots_[SlotOf(entries_[last].first)] = static_cast<int32_t>(pos);
            *it = std::move(entries_.back());
        }
        entries_.pop_back();
    }
    // Empties the table and keeps its room.
    void clear() {
        entries_.clear();
        std::fill(slots_.begin(), slots_.end(), kEmpty);
    }

private:
    static constexpr int32_t kEmpty = -1;

    size_t Home(engine::ObjectId id) const {
        uint64_t h = (static_cast<uint64_t>(id.generation) << 32 | id.index) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h >> 32) & (slots_.size() - 1);
    }
    // The slot holding `id`, or the empty slot where it would go (linear probing).
    size_t SlotOf(engine::ObjectId id) const {
        const size_t mask = slots_.size() - 1;
        size_t slot = Home(id);
        while (slots_[slot] != kEmpty && entries_[static_cast<size_t>(slots_[slot])].first != id) slot = (slot + 1) & mask;
        return slot;
    }
    // Empties a slot, moving later entries of its probe run back so every entry stays reachable
    // from its home slot.
    void Unslot(size_t hole) {
        const size_t mask = slots_.size() - 1;
        for (size_t next = (hole + 1) & mask; slots_[next] != kEmpty; next = (next + 1) & mask) {
            const size_t home = Home(entries_[static_cast<size_t>(slots_[next])].first);
            // The entry at `next` may fill the hole unless its home lies after the hole, up to it.
            const bool homeInRun = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
            if (homeInRun) continue;
            slots_[hole] = slots_[next];
            hole = next;
        }
        slots_[hole] = kEmpty;
    }
    void Rehash(size_t slots) {
        slots_.assign(slots, kEmpty);
        for (size_t i = 0; i < entries_.size(); ++i) slots_[SlotOf(entries_[i].first)] = static_cast<int32_t>(i);
    }

    std::vector<Entry> entries_;
    std::vector<int32_t> slots_;
};
