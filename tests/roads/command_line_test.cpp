/*
 * Runs the host program twice: a request for help must succeed, and an unknown option must end
 * with exit code 2 and one line of errors.
 */
#include <gtest/gtest.h>

#include "tests/support/tools.h"

namespace {

TEST(CommandLine, ListsItsVerbsAndRefusesWrongWordsInOneLine) {
    const test::ToolResult help = test::RunHost({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("unregister"), std::string::npos);

    const test::ToolResult wrong = test::RunHost({"register", "--loudly"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_EQ(wrong.errors, "mp3host: unexpected option --loudly (see --help)\n");
}

}  // namespace
