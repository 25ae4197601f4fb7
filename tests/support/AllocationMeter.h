#pragma once
// What a piece of work asks of the heap, for tests that bound its memory without timing anything: the
// test binaries count every allocation made through operator new.
#include <cstddef>

namespace tolmarin::testing {

// Measures from its construction on. One meter at a time.
class AllocationMeter {
public:
    AllocationMeter();
    AllocationMeter(const AllocationMeter&) = delete;
    AllocationMeter& operator=(const AllocationMeter&) = delete;

    // The most bytes held at once since the meter was made, beyond those held when it was made.
    std::size_t peak() const;

private:
    std::size_t start_;
};

} // namespace tolmarin::testing
