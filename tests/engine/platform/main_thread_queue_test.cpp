// The hand-over queue: work posted from any thread runs only when the main thread drains it, in
// due order, never before its due time, and a worker's continuation waits for the worker.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/MainThreadQueue.h"

using engine::MainThreadQueue;

TEST(MainThreadQueue, RunsPostedWorkOnlyWhenDrainedInDueOrder) {
    MainThreadQueue queue;
    std::vector<std::string> ran;
    std::thread other([&] {
        queue.Post([&] { ran.push_back("late"); }, 2.0);
        queue.Post([&] { ran.push_back("first"); }, 1.0);
        queue.Post([&] { ran.push_back("second"); }, 1.0);
    });
    other.join();
    EXPECT_TRUE(ran.empty());
    queue.Drain(0.5);
    EXPECT_TRUE(ran.empty());
    queue.Drain(1.5);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    queue.Drain(2.0);
    EXPECT_EQ(ran.back(), "late");
    EXPECT_EQ(queue.Pending(), 0u);
}

TEST(MainThreadQueue, WorkerContinuationWaitsForTheWorkerAndRunsOnTheDrainingThread) {
    MainThreadQueue queue;
    std::atomic<bool> release{false};
    std::thread::id workerThread, continuationThread;
    int result = 0;
    queue.RunOnWorker<int>(
        0,
        [&] {
            workerThread = std::this_thread::get_id();
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 42;
        },
        [&](int r) {
            result = r;
            continuationThread = std::this_thread::get_id();
        });
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    queue.Drain(1e9);  // due: waits for the worker to finish
    releaser.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(continuationThread, std::this_thread::get_id());
    EXPECT_NE(workerThread, std::this_thread::get_id());
}

TEST(MainThreadQueue, EntriesPostedWhileDrainingWaitForTheNextDrain) {
    MainThreadQueue queue;
    int inner = 0;
    queue.Post([&] { queue.Post([&] { ++inner; }); });
    queue.Drain(0);
    EXPECT_EQ(inner, 0);
    queue.Drain(0);
    EXPECT_EQ(inner, 1);
}
