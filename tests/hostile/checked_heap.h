// The heap of the checked build. It takes the place of the global heap and the C heap for all code in
// the program, the codec libraries included. Every block ends at a page that can't be touched, so an
// overrun faults at once; writes before a block or after its release are found when it is next handled.
#pragma once

#include <cstddef>

namespace test {

struct HeapUse {
    size_t blocks = 0;
    size_t bytes = 0;
    size_t largestDemand = 0;  // The most bytes held or asked for at once, since ResetLargestDemand.
};

HeapUse GetHeapUse();
void ResetLargestDemand();

// The exception by which the heap reports damage.
inline constexpr unsigned long kHeapDamaged = 0xC0000374;

}  // namespace test
