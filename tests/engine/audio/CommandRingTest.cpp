#include "engine/audio/CommandRing.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The game thread and the audio thread at once: every record arrives, in order, once; a full
// ring refuses instead of overwriting. Run under the thread sanitizer, this is the hand-over's
// race check.
TEST(CommandRing, HandsRecordsOverAcrossThreadsInOrder) {
    CommandRing<uint64_t> ring(64);
    constexpr uint64_t COUNT = 200000;
    std::thread producer([&] {
        for (uint64_t i = 1; i <= COUNT;)
            if (ring.Push(i)) ++i;
    });
    uint64_t expected = 1, value = 0;
    while (expected <= COUNT) {
        if (!ring.Pop(value)) continue;
        ASSERT_EQ(value, expected);
        ++expected;
    }
    producer.join();
    EXPECT_FALSE(ring.Pop(value));

    CommandRing<int> small(3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(small.Push(i));
    EXPECT_FALSE(small.Push(9));
    int first = -1;
    ASSERT_TRUE(small.Pop(first));
    EXPECT_EQ(first, 0);
}

} // namespace
