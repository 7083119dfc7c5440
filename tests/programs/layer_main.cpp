// The tests that link the layers directly. The program carries the DLL's resources and starts as it does.
#include <gtest/gtest.h>

#include "plugin/server/module.h"
#include "tests/support/case_trace.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    test::PrintCaseTracesOfFailures();
    const HMODULE module = GetModuleHandleW(nullptr);
    AttachModule(module);
    const int result = RUN_ALL_TESTS();
    DetachModule(module);
    return result;
}
