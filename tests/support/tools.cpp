/*
 * Starts Unix programs through two functions that only Wine exports. The runners for particular
 * programs put their fixed words before the caller's and pass through TryTool, which reports any
 * exit code; RunTool on top of it throws unless that code is 0.
 */
#include "tests/support/tools.h"

#include "host/plugin_library.h"

namespace test {
namespace {

template <class Function>
Function WineExport(const wchar_t* module, const char* name) {
    const auto function = FindExport<Function>(GetModuleHandleW(module), name);
    if (!function) throw std::runtime_error("this test runs under Wine only");
    return function;
}

std::string ReadText(const Path& path) {
    const Bytes bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

std::vector<Word> Prefixed(std::vector<Word> arguments, std::initializer_list<Word> prefix) {
    arguments.insert(arguments.begin(), prefix);
    return arguments;
}

}  // namespace

Word::Word(const Path& path) {
    char* name = WineExport<char* (*)(const wchar_t*)>(L"kernel32.dll", "wine_get_unix_file_name")(path.c_str());
    if (!name) throw host::Failure(path, E_ITEM_NOT_FOUND);
    text = name;
    // Wine allocates the name on the process heap, so it goes back there once copied.
    HeapFree(GetProcessHeap(), 0, name);
}

ToolResult TryTool(const std::vector<Word>& command) {
    const TempFolder capture;
    // The shell takes the first word after its script, the capture folder, as $0 and the command
    // as "$@". With exec the command replaces the shell, so the exit code is its own.
    const std::vector<Word> words =
        Prefixed(command, {"/bin/sh", "-c", R"(exec "$@" </dev/null >"$0/output" 2>"$0/errors")", capture.Get()});
    std::vector<const char*> argv;
    for (const Word& word : words) argv.push_back(word.text.c_str());
    // The array borrows its pointers from `words` and needs a null at the end.
    argv.push_back(nullptr);

    const auto spawn = WineExport<LONG(WINAPI*)(const char* const*, int wait)>(L"ntdll.dll", "__wine_unix_spawnvp");
    // Waiting for the exit makes both captured files complete before they are read.
    const int exitCode = spawn(argv.data(), TRUE);
    return {exitCode, ReadText(capture / "output"), ReadText(capture / "errors")};
}

std::string RunTool(const std::vector<Word>& command) {
    ToolResult result = TryTool(command);
    if (result.exitCode != 0) throw std::runtime_error(command[0].text + " failed: " + result.errors);
    return std::move(result.output);
}

std::string RunFfmpeg(std::vector<Word> arguments) {
    return RunTool(Prefixed(std::move(arguments), {"ffmpeg", "-v", "error", "-y"}));
}

std::string RunPython(const std::string& script, std::vector<Word> arguments) {
    return RunTool(Prefixed(std::move(arguments), {"/usr/bin/python3", "-X", "utf8", "-c", script}));
}

ToolResult RunHost(std::vector<Word> arguments) {
    // A failing exit code is returned here, not thrown, so that tests can examine it.
    return TryTool(Prefixed(std::move(arguments), {SourcePath("scripts/wine"), host::ProgramFolder() / "mp3host.exe"}));
}

}  // namespace test
