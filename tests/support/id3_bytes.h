// ID3 tags put together by hand, and what mutagen makes of a file's tags.
#pragma once

#include "tests/support/files.h"

namespace test {

Bytes Id3FrameBytes(std::string_view id, const Bytes& body, uint8_t formatFlags = 0, uint8_t statusFlags = 0);
Bytes Id3TextBytes(std::string_view id, std::string_view text);
Bytes Id3TagBytes(const Bytes& body, uint8_t flags = 0, uint8_t majorVersion = 3);
Bytes Id3v1Tag(std::string_view title, std::string_view artist);

// 0 for a file without that tag.
size_t Id3v2TagEnd(const Bytes& file);
// What follows the ID3v2 tag of a file, up to its ID3v1 tag.
Bytes BytesBetweenTags(const Bytes& file);

// One sorted line for each frame of the ID3v2 tag, such as "TIT2=Title" or "TXXX:Rating=5". Binary data
// is shown in hexadecimal.
std::string ListId3v2Frames(const Path& file);
std::string ListId3v1Frames(const Path& file);
// `frames` is a Python list of mutagen's frames.
void SaveWithMutagen(const Path& file, const std::string& frames, int majorVersion = 3);

}  // namespace test
