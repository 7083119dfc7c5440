#include "tests/support/case_trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace test {
namespace {

// A thread that fails an assertion is the one that reports it.
thread_local std::vector<std::string> t_cases;

class CasePrinter : public testing::EmptyTestEventListener {
    void OnTestPartResult(const testing::TestPartResult& result) override {
        if (!result.failed()) return;
        for (const std::string& text : t_cases) std::printf("Case: %s\n", text.c_str());
        std::fflush(stdout);
    }
};

}  // namespace

void CaseTrace::Push(std::string text) { t_cases.push_back(std::move(text)); }

CaseTrace::~CaseTrace() { t_cases.pop_back(); }

void PrintCaseTracesOfFailures() {
    // Behind GoogleTest's own printer, so that the case follows the failure's message.
    testing::UnitTest::GetInstance()->listeners().Append(new CasePrinter);
}

}  // namespace test
