#pragma once
// The system's millisecond tick as a 64-bit count, for a system that only has the 32-bit one.
#include <atomic>
#include <cstdint>

namespace tolmarin {

// Widens a 32-bit tick, which wraps every 49.7 days, to 64 bits: a tick lower than the last one seen
// counts one more wrap. state, 0 at first, keeps the count between calls; it sees every wrap as long as
// calls are less than 24.8 days (half the range) apart. Safe to call from several threads; the result
// never goes back.
std::uint64_t widenTickCount(std::uint32_t now, std::atomic<std::uint64_t>& state);

} // namespace tolmarin
