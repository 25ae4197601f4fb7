#include "platform/StdRandom.h"

#include <chrono>

namespace tolmarin {

StdRandom::StdRandom() { seedFromClock(); }

StdRandom::StdRandom(std::uint32_t seed) : engine_(seed) {}

void StdRandom::seedFromClock() {
    // Wall-clock time changes from run to run; the steady clock adds the finer ticks since boot, so two
    // runs within one tick of the wall clock still differ.
    const auto wall = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    const auto ticks =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::seed_seq seed{static_cast<std::uint32_t>(wall), static_cast<std::uint32_t>(wall >> 32),
                       static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32)};
    engine_.seed(seed);
}

int StdRandom::below(int n) {
    if (n < 2) return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(engine_);
}

} // namespace tolmarin
