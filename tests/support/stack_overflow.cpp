#include "tests/support/stack_overflow.h"

namespace test {
namespace {

// Never reached, but the compiler can't know that, and so keeps every frame.
volatile int g_deepest = -1;

}  // namespace

[[gnu::noipa]] int Recurse(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth == g_deepest) return 0;
    return Recurse(depth + 1) + frame[0];
}

}  // namespace test
