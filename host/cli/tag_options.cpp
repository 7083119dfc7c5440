/*
 * Reads tag options from the command line, merges them into a document's metadata, and prints
 * metadata as text. The constructor collects what was given; Configure and ApplyTo then pass it on
 * for saving, and WarnOfLostCharacters looks at the given texts alone. One table links each text's
 * ID to its label and option, and reading, warning and printing all go through it.
 */
#include "host/cli/tag_options.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace host {
namespace {

constexpr double kTimeUnitsPerSecond = 1e7;
// Keeps the rounded position in range: 1e9 seconds times 1e7 units is 1e16, which fits in 64 bits.
constexpr double kMostSeconds = 1e9;

// A text without an option can be shown but not set.
struct NamedText {
    MetadataItemId id;
    const char* label;
    const wchar_t* option = nullptr;
};

// The order of the rows is the order in which texts are printed.
constexpr NamedText kNamedTexts[] = {
    {FourCC("INAM"), "Title", L"--title"},
    {FourCC("IART"), "Artist", L"--artist"},
    {FourCC("ISRC"), "Album", L"--album"},
    {FourCC("ICRD"), "Year", L"--year"},
    {FourCC("IGNR"), "Genre", L"--genre"},
    {FourCC("TRCK"), "Track", L"--track"},
    {FourCC("ICMT"), "Comment", L"--comment"},
    {FourCC("ICOP"), "Copyright"},
    {FourCC("TCOM"), "Composer"},
    {FourCC("IENG"), "Engineer"},
    {FourCC("MRAT"), "Rating"},
};

Marker ParseMarker(const std::wstring& text) {
    wchar_t* end = nullptr;
    const double seconds = std::wcstod(text.c_str(), &end);
    // Rejects a missing number, a missing colon and a time out of range. The range test is written
    // as a negation so that "nan", which wcstod accepts, fails too.
    if (end == text.c_str() || *end != L':' || !(seconds >= 0 && seconds <= kMostSeconds))
        throw UsageError("--marker takes SECONDS:NAME, such as 1.5:Chorus");
    // The name is all that follows the first colon: "1.5:Chorus" gives position 15000000 and
    // "Chorus", and "2:" gives an empty name.
    return {std::llround(seconds * kTimeUnitsPerSecond), end + 1};
}

bool SurvivesAnsi(const std::wstring& text) {
    BOOL lossy = FALSE;
    // Without an output buffer the call only measures, but still reports whether a character had
    // to be replaced. The flag makes a merely similar character count as a loss.
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, nullptr, 0, nullptr, &lossy);
    return !lossy;
}

std::string SecondsText(int64_t time) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", time / kTimeUnitsPerSecond);
    return text;
}

void PrintLine(const std::string& label, const std::string& text) {
    std::string line = label + ":";
    line.resize(std::max<size_t>(line.size() + 1, 10), ' ');
    line += text;
    // A file's text must not start a line of its own, or steer the terminal.
    std::ranges::replace_if(
        line, [](unsigned char ch) { return ch < ' '; }, ' ');
    std::puts(line.c_str());
}

}  // namespace

TagOptions::TagOptions(Arguments& arguments) {
    for (const NamedText& named : kNamedTexts) {
        if (!named.option) continue;
        // Tests whether the option was given, not whether its text is empty, since an empty text
        // is a request too.
        if (const auto text = arguments.TakeText(named.option)) given_.texts[named.id] = *text;
    }
    while (const auto marker = arguments.TakeText(L"--marker")) given_.markers.push_back(ParseMarker(*marker));
    sidecar_ = arguments.TakeFlag(L"--sidecar");
}

void TagOptions::Configure(Saver& saver) const { saver.GetSite().SetOption(HOST_OPTION_MARKER_SIDECAR, sidecar_); }

ComPtr<DocumentMetadata> TagOptions::ApplyTo(Metadata document) const {
    for (const auto& [id, text] : given_.texts) document.texts[id] = text;
    for (const Marker& marker : given_.markers) {
        // A marker equal to one already in the list isn't added again, even if it was given twice.
        if (std::ranges::count(document.markers, marker) == 0) document.markers.push_back(marker);
    }
    // Being stable, the sort leaves the document's markers ahead of given ones at the same
    // position.
    std::ranges::stable_sort(document.markers, {}, &Marker::position);

    const ComPtr<DocumentMetadata> metadata = MakeComObject<DocumentMetadata>(document);
    if (!metadata) throw std::bad_alloc();
    // An empty list would be stored too, in files that never had a marker.
    if (document.markers.empty()) metadata->markerStream.clear();
    return metadata;
}

void TagOptions::WarnOfLostCharacters() const {
    for (const NamedText& named : kNamedTexts) {
        const auto given = given_.texts.find(named.id);
        if (given != given_.texts.end() && !SurvivesAnsi(given->second))
            std::fprintf(stderr, "mp3host: %s: characters that code page %u lacks are replaced\n",
                         ToUtf8(named.option).c_str(), GetACP());
    }
}

void PrintTextsAndMarkers(const Metadata& metadata) {
    // A copy, because extract removes each text once it is printed. What remains has no label in
    // the table.
    auto others = metadata.texts;
    for (const NamedText& named : kNamedTexts) {
        if (const auto text = others.extract(named.id)) PrintLine(named.label, ToUtf8(text.mapped()));
    }
    // The ID's own bytes, in memory order, serve as the label.
    for (const auto& [id, text] : others) PrintLine({reinterpret_cast<const char*>(&id), sizeof id}, ToUtf8(text));
    for (const Marker& marker : metadata.markers) {
        const std::string length = marker.isRegion ? " for " + SecondsText(marker.length) : "";
        PrintLine(marker.isRegion ? "Region" : "Marker",
                  SecondsText(marker.position) + length + " " + ToUtf8(marker.name));
    }
}

}  // namespace host
