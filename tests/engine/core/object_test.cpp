/*
 * Checks that a handle reads as null once its object is deleted, even when a new object with
 * another instance id has its index.
 */
#include <gtest/gtest.h>

#include "engine/core/Object.h"

using namespace engine;

TEST(Handles, ReadNullAfterTheObjectIsGoneEvenWhenItsSlotIsReused) {
    auto* a = new Object();
    Handle<Object> h(a);
    EXPECT_EQ(h.Get(), a);
    int64_t firstInstance = a->InstanceId();
    delete a;
    EXPECT_FALSE(h);
    auto* b = new Object();  // takes the freed slot
    EXPECT_EQ(b->Id().index, h.Id().index);
    EXPECT_FALSE(h);
    EXPECT_NE(b->InstanceId(), firstInstance);
    delete b;
}
