// The tests that see the plug-in only as a host does, through the built DLL.
#include <gtest/gtest.h>

#include "tests/support/case_trace.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    test::PrintCaseTracesOfFailures();
    return RUN_ALL_TESTS();
}
