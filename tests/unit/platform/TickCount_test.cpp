#include "platform/TickCount.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tolmarin {
namespace {

TEST(TickCount, WrapsOfTheShortTickAddUp) {
    std::atomic<std::uint64_t> state{0};
    EXPECT_EQ(widenTickCount(0x90000000u, state), 0x90000000u); // a system up for 28 days
    state = 0;
    const struct {
        std::uint32_t tick;
        std::uint64_t expected;
    } steps[] = {
        {1000, 1000},
        {0x7FFF0000u, 0x7FFF0000u},
        {0xC0000000u, 0xC0000000u},
        {0xFFFFFFF0u, 0xFFFFFFF0u},
        {5, 0x100000005u}, // wrapped
        {3, 0x100000005u}, // read before the last one: never goes back
        {0x7FFFFFFFu, 0x17FFFFFFFu},
        {0xF0000000u, 0x1F0000000u},
        {0x10u, 0x200000010u}, // wrapped again
        {0x10u, 0x200000010u}, // the same tick
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.tick);
        EXPECT_EQ(widenTickCount(step.tick, state), step.expected);
    }
}

TEST(TickCount, ThreadsReadingTicksTogetherCountEachWrapOnce) {
    std::atomic<std::uint64_t> state{0};
    std::vector<std::thread> threads;
    for (std::uint32_t t = 0; t < 4; ++t)
        threads.emplace_back([&state, t] {
            // Each thread walks over the wrap, behind or ahead of the others (or after they ended).
            for (std::uint32_t i = 0; i < 2000; ++i)
                widenTickCount(0xFFFFF000u + t + 3 * i, state);
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(widenTickCount(0x2000, state), 0x100002000u);
}

} // namespace
} // namespace tolmarin
