/*
 * Drives a timeline by hand with Update steps and counts calls of its ended handler, to tell
 * reaching the end apart from stopping and looping.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/anim/Timeline.h"

using namespace engine;

TEST(Timeline, PlaysForItsDurationThenEndsOnce) {
    Timeline t(TimelineAsset{"intro", 1.5f});
    int ended = 0;
    t.SetEndedHandler([&] { ++ended; });
    EXPECT_FLOAT_EQ(t.Duration(), 1.5f);
    t.Update(1);  // not playing: nothing moves
    EXPECT_EQ(t.Time(), 0);
    t.Play();
    // 89 steps of 1/60 reach about 1.483, just short of 1.5; the 1/30 step then crosses the end.
    for (int i = 0; i < 89; ++i) t.Update(1.0f / 60);
    EXPECT_TRUE(t.IsPlaying());
    EXPECT_EQ(ended, 0);
    t.Update(1.0f / 30);
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_EQ(ended, 1);
    t.Update(1);
    EXPECT_EQ(ended, 1);
}

TEST(Timeline, StopRewindsWithoutEndingAndLoopsWrap) {
    Timeline t(TimelineAsset{"cut", 2, false});
    int ended = 0;
    t.SetEndedHandler([&] { ++ended; });
    t.Play();
    t.Update(1);
    t.Stop();
    EXPECT_EQ(t.Time(), 0);
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_EQ(ended, 0);
    Timeline loop(TimelineAsset{"idle", 2, true});
    loop.Play();
    // One large step passes the end twice: 5 - 2 * 2 leaves 1.
    loop.Update(5);
    EXPECT_TRUE(loop.IsPlaying());
    EXPECT_FLOAT_EQ(loop.Time(), 1);
}
