#pragma once
// The program's pseudo-random generator: a Mersenne twister seeded from the clock.
#include "platform/System.h"

#include <cstdint>
#include <random>

namespace tolmarin {

class StdRandom : public Random {
public:
    StdRandom();                            // seeded from the clock
    explicit StdRandom(std::uint32_t seed); // a fixed sequence, for tests
    void seedFromClock() override;
    // Uniform over [0, n) without modulo bias; 0 for n < 2.
    int below(int n) override;

private:
    std::mt19937 engine_;
};

} // namespace tolmarin
