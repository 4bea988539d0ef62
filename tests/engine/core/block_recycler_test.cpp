// The reused blocks behind coroutine frames and the pools' queues: a block given back serves the
// next request of its 64-byte class, other classes and big blocks keep to themselves, and steady
// use (routines started and finished every frame, a queue fed at one end and emptied at the
// other) makes no new block once warmed up.

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <vector>

#include "engine/core/BlockRecycler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "support/TestRuntime.h"

using namespace engine;

TEST(BlockRecycler, AGivenBackBlockServesTheNextRequestOfItsClassOnly) {
    void* a = TakeRecycledBlock(100);
    GiveRecycledBlock(a, 100);
    void* other = TakeRecycledBlock(200);  // another class
    EXPECT_NE(other, a);
    void* again = TakeRecycledBlock(120);  // 100 and 120 bytes share the 65-128 class
    EXPECT_EQ(again, a);
    const size_t made = RecycledBlocksMade();
    void* big = TakeRecycledBlock(10000);  // beyond the classes: an ordinary heap block
    GiveRecycledBlock(big, 10000);
    EXPECT_EQ(RecycledBlocksMade(), made);
    GiveRecycledBlock(other, 200);
    GiveRecycledBlock(again, 120);
    GiveRecycledBlock(nullptr, 64);  // nothing to keep
}

namespace {

class Host : public Component {};

Routine Hop(int& done) {
    co_await NextFrame{};
    ++done;
}

}  // namespace

ENGINE_REGISTER(Host) { type.Name("Tests.RecyclerHost").Base<Component>(); }

TEST(BlockRecycler, SteadyRoutinesAndQueuesMakeNoNewBlocks) {
    test::TestRuntime rt;
    auto* host = GameObject::Create("Host")->AddComponent<Host>();
    int done = 0;
    auto frame = [&] {
        for (int i = 0; i < 5; ++i) host->StartRoutine(Hop(done));
        rt.Frames(1);
    };
    for (int i = 0; i < 3; ++i) frame();
    std::deque<int, RecyclingAllocator<int>> queue;
    for (int i = 0; i < 300; ++i) queue.push_back(i);
    auto churn = [&] {
        for (int i = 0; i < 1000; ++i) {
            queue.push_back(queue.front());
            queue.pop_front();
        }
    };
    churn();
    const size_t warmed = RecycledBlocksMade();
    for (int i = 0; i < 50; ++i) {
        frame();
        churn();
    }
    EXPECT_EQ(RecycledBlocksMade(), warmed);
    EXPECT_EQ(done, 5 * 53) << "every routine ran to its end";
    EXPECT_EQ(queue.size(), 300u);
    std::set<int> values(queue.begin(), queue.end());
    EXPECT_EQ(values.size(), 300u) << "the queue kept every value through its moving blocks";
}
