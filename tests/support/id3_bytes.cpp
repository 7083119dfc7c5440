/*
 * Builds ID3 tags byte by byte and finds where they end, while mutagen, run through Python, gives
 * an independent reading of the same tags. The builders nest: a text frame is wrapped by
 * Id3FrameBytes, and joined frames go into Id3TagBytes as its body.
 */
#include "tests/support/id3_bytes.h"

#include "tests/support/tools.h"

#include <algorithm>

namespace test {
namespace {

constexpr size_t kV2HeaderSize = 10;
constexpr size_t kV1Size = 128;
const std::string kImports = "import sys, mutagen.id3\nglobals().update(vars(mutagen.id3))\n";

// The caller makes sure that the mark fits into the file at this offset.
bool MarkAt(const Bytes& file, size_t offset, std::string_view mark) {
    return std::equal(mark.begin(), mark.end(), file.begin() + offset);
}

// `frames` is a Python expression that yields a dictionary of frames; it may use `path`, which is
// set just before it.
std::string ListFrames(const Path& file, const std::string& frames) {
    return RunPython(kImports + "path = sys.argv[1]\nframes = " + frames + R"(
def line(frame):
    name = frame.FrameID + (':' + frame.desc if getattr(frame, 'desc', '') else '')
    if hasattr(frame, 'data'): return name + '=' + frame.data.hex()
    return name + '=' + (frame.url if hasattr(frame, 'url') else '|'.join(map(str, frame.text)))
for text in sorted(map(line, frames.values())): print(text)
)",
                     {file});
}

}  // namespace

Bytes Id3FrameBytes(std::string_view id, const Bytes& body, uint8_t formatFlags, uint8_t statusFlags) {
    // The size is a plain 32-bit number, as ID3v2.3 has it, and doesn't count the ten bytes of the
    // frame header.
    return ToBytes(id) + BigEndian32(body.size()) + Bytes{statusFlags, formatFlags} + body;
}

// The leading 0 names Latin-1 as the text's encoding.
Bytes Id3TextBytes(std::string_view id, std::string_view text) { return Id3FrameBytes(id, Bytes{0} + ToBytes(text)); }

Bytes Id3TagBytes(const Bytes& body, uint8_t flags, uint8_t majorVersion) {
    Bytes header = {'I', 'D', '3', majorVersion, 0, flags};
    // Seven bits go into each byte, highest first: a body of 300 bytes gives 0, 0, 2, 44.
    for (int shift = 21; shift >= 0; shift -= 7) header.push_back(body.size() >> shift & 0x7F);
    return header + body;
}

Bytes Id3v1Tag(std::string_view title, std::string_view artist) {
    // The title is padded to its field of 30 bytes and must not be longer, since the subtraction
    // is unsigned.
    Bytes tag = ToBytes("TAG") + ToBytes(title) + Bytes(30 - title.size()) + ToBytes(artist);
    tag.resize(kV1Size);
    return tag;
}

size_t Id3v2TagEnd(const Bytes& file) {
    if (file.size() < kV2HeaderSize || !MarkAt(file, 0, "ID3")) return 0;
    return kV2HeaderSize + (file[6] << 21 | file[7] << 14 | file[8] << 7 | file[9]);
}

Bytes BytesBetweenTags(const Bytes& file) {
    size_t end = file.size();
    if (end >= kV1Size && MarkAt(file, end - kV1Size, "TAG")) end -= kV1Size;
    // The minimum keeps the range valid where the ID3v2 header claims more bytes than the file
    // has.
    return {file.begin() + std::min(Id3v2TagEnd(file), end), file.begin() + end};
}

std::string ListId3v2Frames(const Path& file) { return ListFrames(file, "ID3(path, translate=False, load_v1=False)"); }

std::string ListId3v1Frames(const Path& file) {
    return ListFrames(file, "ParseID3v1(open(path, 'rb').read()[-128:], 3)");
}

void SaveWithMutagen(const Path& file, const std::string& frames, int majorVersion) {
    RunPython(kImports + "tag = ID3()\nfor frame in " + frames +
                  ": tag.add(frame)\ntag.save(sys.argv[1], v2_version=int(sys.argv[2]), padding=lambda info: 0)",
              {file, std::to_string(majorVersion)});
}

}  // namespace test
