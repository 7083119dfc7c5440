// Runs the calling thread out of stack, as unbounded recursion does.
#pragma once

namespace test {

// Returns only if it was stopped at that depth; each call takes another half kilobyte of stack.
int Recurse(int depth = 0);

}  // namespace test
