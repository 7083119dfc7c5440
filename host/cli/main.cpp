// mp3host: a command line that uses the plug-in the way an editor does.
#include "host/cli/verbs.h"
#include "host/failure.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>

namespace host {
namespace {

// One row of the verb table: the word to type, its help and the function that it runs.
struct Verb {
    std::string_view name;
    const char* usage;
    const char* purpose;
    void (*run)(Arguments&);
};

// PrintHelp and Run both read this table, so a new row makes a verb known and lists it in the
// help, in the order given here.
constexpr Verb kVerbs[] = {
    {"info", "FILE", "Show what an MP3 file holds.", RunInfo},
    {"decode", "FILE OUT.wav [--start SAMPLE] [--frames N]", "Decode an MP3 file, or N sample frames of it.",
     RunDecode},
    {"encode", "IN.wav OUT.mp3 [--preset N] [--settings] [TAGS]",
     "Save as MP3. Presets: 0 is 128 kbit/s, 1 to 7 are 64 to 320 kbit/s, 8 to 10 are VBR. Ctrl-C cancels.\n"
     "      --settings first opens the pages of encoder settings and ID3 fields.",
     RunEncode},
    {"tag", "FILE [TAGS]", "Change the tags of an MP3 file. Its audio and whatever isn't given stay.", RunTag},
    {"stream", "URL OUT.wav [--seconds N]", "Record an HTTP stream until it ends, for N seconds, or until Ctrl-C.",
     RunStream},
    {"about", "", "Open the plug-in's about box.", RunAbout},
    {"register", "", "Enter the plug-in in the registry, where editors look for it.", RunRegister},
    {"unregister", "", "Take it out again.", RunUnregister},
};

void PrintHelp() {
    std::puts("Usage: mp3host [VERB ...]\nWithout a verb it saves a tone as MP3 and reads it back.\n");
    // Printing name.data() with %s works because each name views a whole string literal, which
    // ends in a null. A view of part of a string would print too much.
    for (const Verb& verb : kVerbs) std::printf("  %s %s\n      %s\n", verb.name.data(), verb.usage, verb.purpose);
    std::puts(
        "\nTAGS:\n"
        "  --title, --artist, --album, --year, --genre, --track, --comment TEXT\n"
        "      An empty text removes the old one.\n"
        "  --marker SECONDS:NAME\n"
        "      Adds a marker; may be repeated.\n"
        "  --sidecar\n"
        "      Keeps the markers in FILE.mwl too. Without it that file is removed.");
}

// No words at all run the demonstration. A --help anywhere wins over the verb, so "encode --help"
// prints the help and encodes nothing.
void Run(const std::vector<std::wstring>& words) {
    if (words.empty()) return RunDemonstration();
    if (std::ranges::count(words, L"--help") > 0) return PrintHelp();
    const std::string name = ToUtf8(words[0]);
    const Verb* verb = std::ranges::find(kVerbs, name, &Verb::name);
    if (verb == std::end(kVerbs)) throw UsageError("unknown verb " + name);
    // The verb itself is left out, so the function sees only what follows it.
    Arguments arguments({words.begin() + 1, words.end()});
    verb->run(arguments);
}

// A console gets UTF-8; a pipe or file gets it with the plain line ends that Unix tools expect.
void PrepareOutput() {
    SetConsoleOutputCP(CP_UTF8);
    for (FILE* stream : {stdout, stderr}) {
        // Binary mode keeps the C runtime from writing each \n as \r\n.
        if (!_isatty(_fileno(stream))) _setmode(_fileno(stream), _O_BINARY);
    }
}

}  // namespace
}  // namespace host

int wmain(int argc, wchar_t** argv) {
    // Comes before the try block, so that the error messages below are printed with the same
    // settings as normal output.
    host::PrepareOutput();
    try {
        // The program's own name, argv[0], is skipped.
        host::Run({argv + 1, argv + argc});
        return 0;
    } catch (const host::UsageError& error) {
        // Handlers are tried in order, so this one stands before the general one. Exit code 2
        // means a wrong command line, 1 another failure.
        std::fprintf(stderr, "mp3host: %s (see --help)\n", error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "mp3host: %s\n", error.what());
        return 1;
    }
}
