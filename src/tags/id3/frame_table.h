// The frame ids that ID3v2.3 defines, and which class of frame each one takes.
#pragma once

#include <string_view>

enum class Id3FrameKind { Generic = 0, Text = 2, UserText = 3, Url = 4, Comment = 6, Object = 11 };

// Rows of the table that the plug-in asks for by name.
enum Id3FrameIndex : int {
    kId3Comment = 2,
    kId3Object = 7,
    kId3Album = 23,
    kId3Composer = 25,
    kId3Genre = 26,
    kId3Copyright = 27,
    kId3Title = 35,
    kId3Length = 39,
    kId3OriginalArtist = 44,
    kId3Artist = 47,
    kId3PartOfSet = 51,
    kId3Track = 53,
    kId3Year = 60,
    kId3UserText = 61,
};

struct Id3FrameInfo {
    const char* id = nullptr;
    bool supported = true;
    Id3FrameKind kind = Id3FrameKind::Generic;
    int index = 0;
};

// Null when the table has no such row.
const Id3FrameInfo* FindId3FrameInfo(std::string_view id);
const Id3FrameInfo* GetId3FrameInfo(int index);
const char* GetId3FrameId(int index);
// 0, which is also the first row, for an unknown id.
int GetId3FrameIndex(std::string_view id);
