// Runs Unix programs from inside Wine, so that our output is judged by code that we didn't write.
#pragma once

#include "tests/support/files.h"

namespace test {

// A word of a command line. A Path becomes the Unix name of that file.
struct Word {
    Word(const char* word) : text(word) {}
    Word(std::string word) : text(std::move(word)) {}
    Word(const Path& path);

    std::string text;
};

struct ToolResult {
    int exitCode;
    std::string output;
    std::string errors;
};

ToolResult TryTool(const std::vector<Word>& command);
// The standard output, byte for byte. Throws with the program's complaint when it fails.
std::string RunTool(const std::vector<Word>& command);

// Prints errors only, and overwrites.
std::string RunFfmpeg(std::vector<Word> arguments);
// Debian's own Python, which has mutagen. It prints UTF-8.
std::string RunPython(const std::string& script, std::vector<Word> arguments = {});
// The built command-line host, started as ./run starts it.
ToolResult RunHost(std::vector<Word> arguments);

}  // namespace test
