// Names the case that a test's assertions check, in the message of any that fails.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace test {

// Each failure in its scope, also in the helpers that it calls, prints the case below its message, the inner
// cases last. GoogleTest's SCOPED_TRACE does the same, but starts a thread that outlives every test, and under
// Wine a process that still has it now and then dies by a fault after all its tests passed.
class CaseTrace {
public:
    template <typename... Parts>
    explicit CaseTrace(const Parts&... parts) {
        testing::Message text;
        (text << ... << parts);
        Push(text.GetString());
    }
    ~CaseTrace();
    CaseTrace(const CaseTrace&) = delete;
    CaseTrace& operator=(const CaseTrace&) = delete;

private:
    static void Push(std::string text);
};

// Both test programs call it before their tests run.
void PrintCaseTracesOfFailures();

}  // namespace test
