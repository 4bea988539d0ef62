/*
 * Builds lists from vectors of strings and compares size, order and last item with the source,
 * below, at and beyond the inline room.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SmallList.h"

using engine::SmallList;

TEST(SmallList, KeepsItsItemsInOrderOnEitherSideOfItsInlineRoom) {
    // 4 just fills the inline room and 5 is the first count beyond it.
    for (int count : {0, 1, 3, 4, 5, 9}) {
        SCOPED_TRACE(std::to_string(count) + " items in room for 4");
        std::vector<std::string> source;
        for (int i = 0; i < count; ++i) source.push_back("item " + std::to_string(i));
        const SmallList<std::string, 4> list(source);
        EXPECT_EQ(list.size(), source.size());
        EXPECT_EQ(list.empty(), source.empty());
        EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), source);
        if (count > 0) {
            EXPECT_EQ(list[static_cast<size_t>(count) - 1], source.back());
        }
    }
}
