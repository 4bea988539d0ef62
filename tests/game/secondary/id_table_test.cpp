// The weapons' record table: lookups through its index agree with a plain map over long runs of
// adds and removes (removal shifts probe runs back and moves the last entry), and it keeps its
// room.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "secondary/framework/IdTable.h"

namespace {

std::pair<uint32_t, uint32_t> Key(engine::ObjectId id) { return {id.index, id.generation}; }

// Ids over 97 slots and 3 generations, so the same slot comes back under another generation.
engine::ObjectId RandomId(std::mt19937& rng) {
    return engine::ObjectId{static_cast<uint32_t>(1 + rng() % 97), static_cast<uint32_t>(1 + rng() % 3)};
}

TEST(IdTable, AgreesWithAMapOverAddsAndRemovesAndKeepsItsRoom) {
    // Small rooms make long probe runs and rehashes; ids share slot indices across generations.
    for (size_t room : {1u, 8u, 64u}) {
        IdTable<int> table(room);
        std::map<std::pair<uint32_t, uint32_t>, int> model;
        std::mt19937 rng(static_cast<uint32_t>(room));
        for (int step = 0; step < 20000; ++step) {
            const engine::ObjectId id = RandomId(rng);
            switch (rng() % 3) {
                case 0:
                case 1:
                    table[id] = step;
                    model[Key(id)] = step;
                    break;
                default:
                    if (auto it = table.find(id); it != table.end()) table.erase(it);
                    model.erase(Key(id));
            }
            ASSERT_EQ(table.size(), model.size()) << "room " << room << " step " << step;
            // Every id the map holds is found with its value; one it lacks is not.
            const engine::ObjectId probe = RandomId(rng);
            auto m = model.find(Key(probe));
            auto t = table.find(probe);
            ASSERT_EQ(t != table.end(), m != model.end()) << "room " << room << " step " << step;
            if (m != model.end()) {
                ASSERT_EQ(t->second, m->second);
            }
        }
        for (const auto& [key, value] : model) {
            auto t = table.find(engine::ObjectId{key.first, key.second});
            ASSERT_NE(t, table.end());
            EXPECT_EQ(t->second, value);
        }
        // Emptied by erasing from the front (each erase moves the last entry forward), then refilled
        // up to its high: its storage stays where it was.
        while (!table.empty()) table.erase(table.begin());
        EXPECT_FALSE(table.contains(engine::ObjectId{1, 1}));
        for (uint32_t i = 1; i <= 97; ++i) table[engine::ObjectId{i, 1}] = static_cast<int>(i);
        const auto* storage = &*table.begin();
        table.clear();
        for (uint32_t i = 1; i <= 97; ++i) table[engine::ObjectId{i, 2}] = static_cast<int>(i);
        EXPECT_EQ(&*table.begin(), storage);
        EXPECT_EQ(table.find(engine::ObjectId{40, 2})->second, 40);
        EXPECT_FALSE(table.contains(engine::ObjectId{40, 1}));
    }
}

}  // namespace
