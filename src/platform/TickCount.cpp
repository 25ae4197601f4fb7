#include "platform/TickCount.h"

namespace tolmarin {

std::uint64_t widenTickCount(std::uint32_t now, std::atomic<std::uint64_t>& state) {
    // state: the wraps plus one (0 before the first call) in the high half, the last tick in the low one.
    std::uint64_t seen = state.load();
    for (;;) {
        std::uint64_t next;
        if (seen == 0) {
            next = std::uint64_t{1} << 32 | now;
        } else {
            const auto last = static_cast<std::uint32_t>(seen);
            // Up to half the range ahead (across a wrap too) is time gone by; behind, it is a tick read
            // before another thread's later one, and the count stays where it is.
            if (static_cast<std::uint32_t>(now - last) >= 0x80000000u) return seen - (std::uint64_t{1} << 32);
            next = ((seen >> 32) + (now < last ? 1 : 0)) << 32 | now;
        }
        if (next == seen || state.compare_exchange_weak(seen, next)) return next - (std::uint64_t{1} << 32);
    }
}

} // namespace tolmarin
