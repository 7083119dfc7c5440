// The ID3 fields of an encoding template. Hosts store the ANSI record with their own files, so its
// layout is fixed; the wide twin exists in memory only.
#pragma once

#include "tags/id3/genres.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#pragma pack(push, 1)
struct Id3TagRecordA {
    uint32_t size = sizeof(Id3TagRecordA);
    uint32_t writeTags = 0;
    char title[255] = {};
    char artist[255] = {};
    char copyright[255] = {};
    char album[255] = {};
    char year[5] = {};
    char comment[1024] = {};
    // An ID3v1 genre number; 0 is "Blues", which a record holds only when it was chosen.
    uint8_t genre = kId3NoGenre;
};
#pragma pack(pop)
static_assert(sizeof(Id3TagRecordA) == 2058);
static_assert(offsetof(Id3TagRecordA, comment) == 1033);

struct Id3TagRecordW {
    uint32_t size = sizeof(Id3TagRecordW);
    uint32_t writeTags = 0;
    wchar_t title[255] = {};
    wchar_t artist[255] = {};
    wchar_t copyright[255] = {};
    wchar_t album[255] = {};
    wchar_t year[5] = {};
    wchar_t comment[1024] = {};
    uint16_t genre = kId3NoGenre;
};
static_assert(sizeof(Id3TagRecordW) == 4108);

// As in an ID3v1.1 tag, a track number rides inside the comment, behind a zero that ends the text.
inline constexpr size_t kCommentLengthWithTrack = 28;

// 0 when the comment carries none.
template <class Char>
uint8_t GetCommentTrack(const Char* comment) {
    return comment[kCommentLengthWithTrack] == 0 ? static_cast<uint8_t>(comment[kCommentLengthWithTrack + 1]) : 0;
}

// Cuts a longer comment.
template <class Char>
void SetCommentTrack(Char* comment, uint8_t track) {
    comment[kCommentLengthWithTrack] = 0;
    comment[kCommentLengthWithTrack + 1] = static_cast<Char>(track);
}

// Both give null when memory runs out. Only the second carries the track number over.
std::unique_ptr<Id3TagRecordW> Id3RecordToWide(const Id3TagRecordA& record);
std::unique_ptr<Id3TagRecordW> WidenId3TagRecord(const Id3TagRecordA& record);

// A track number that `record` holds stays, unless the new comment needs its place.
void Id3RecordToAnsi(const Id3TagRecordW& wide, Id3TagRecordA& record);
