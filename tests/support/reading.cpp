#include "tests/support/reading.h"

#include "tests/support/tools.h"

namespace test {

Bytes MakeMp3(const Mp3Recipe& recipe) {
    using std::to_string;
    std::string sound = "aevalsrc=0.3*sin(1500*t+900*t*t)+0.2*random(0)*abs(sin(5*t))";
    if (recipe.channels == 2) sound += "|0.3*sin(4000*t-300*t*t)+0.05*random(1)";
    sound += ":s=" + to_string(recipe.sampleRate) + ":d=" + to_string(recipe.seconds);
    const TempFolder folder;
    const bool vbr = recipe.kilobits == 0;
    RunFfmpeg({"-f", "lavfi", "-i", sound, vbr ? "-q:a" : "-b:a", vbr ? "4" : to_string(recipe.kilobits) + "k",
               "-cutoff", to_string(recipe.cutoff), "-reservoir", to_string(recipe.reservoir), "-write_xing",
               to_string(recipe.xing), "-id3v2_version", "0", folder / "made.mp3"});
    return ReadBytes(folder / "made.mp3");
}

}  // namespace test
