// The 128-byte ID3v1 tag at the end of a file. A write that fails puts the file back as it was.
#pragma once

#include "tags/id3/id3_record.h"

#include <windows.h>

#include <cstdint>
#include <span>

inline constexpr int kId3v1TagSize = 128;

struct Id3v1Fields {
    using Text = wchar_t[31];

    Text title = {};
    Text artist = {};
    Text album = {};
    Text year = {};
    Text genre = {};
    Text comment = {};
    Text track = {};
};

// `audioEnd` comes in as the file's size and loses the tag's. Leaves the file at its start.
bool HasId3v1Tag(HANDLE file, int64_t& audioEnd);

// E_ITEM_NOT_FOUND: the file has no such tag.
HRESULT ReadId3v1Tag(HANDLE file, Id3v1Fields& fields, uint8_t* genre = nullptr);
HRESULT ReadId3v1TagFromFile(const wchar_t* path, Id3v1Fields& fields, uint8_t* genre = nullptr);

// The track number that a text such as "7" or "7/12" gives an ID3v1 tag: 1 to 255, or 0 for none.
uint8_t GetId3v1Track(const wchar_t* text);

// Overwrites the file's tag, or appends one.
HRESULT WriteId3v1Tag(HANDLE file, const Id3v1Fields& fields);
HRESULT WriteId3v1TagToFile(const wchar_t* path, const Id3v1Fields& fields);

// For a file that was just encoded, whose last bytes are audio even if they spell a tag's mark: always
// appends. Does nothing for a record that asks for no tags.
HRESULT AppendId3v1Tag(const wchar_t* path, const Id3TagRecordA& record);

// One field of `width` bytes at the file's position: ANSI, cut between characters, padded with zeros.
HRESULT ReadAnsiField(HANDLE file, size_t width, std::span<wchar_t> text);
bool WriteAnsiField(const wchar_t* text, HANDLE file, size_t width);
HRESULT WriteId3v1Field(HANDLE file, const wchar_t* text, size_t width);
