// Turns the texts of a file's ID3 tags into the host's summary items, which go by RIFF INFO ids.
#pragma once

#include "foundation/dynarray.h"
#include "sdk/codec_data.h"

// Fills the texts and the genre of `info`, and adds MetadataTextItems to `items` unless that is null.
// ID3v2 wins over ID3v1, and a tag that can't be read is passed over. `tagFlags` are FileTagFlags.
HRESULT ImportTagTexts(HANDLE file, uint32_t tagFlags, Mp3FileInfo& info, DynArray* items);

// Replaces an item with the same id. An empty text changes nothing.
HRESULT AddInfoTextItem(DynArray& items, const wchar_t* text, uint32_t id);

// A frame without a counterpart keeps its own id.
uint32_t MapId3FrameToInfoId(uint32_t frameId);
HRESULT MapInfoIdToId3Frame(uint32_t infoId, char (&frameId)[5]);

// `length` comes in as the buffer's capacity and goes out as the length of the text in it.
HRESULT ReadId3TextByInfoId(const wchar_t* path, uint32_t infoId, wchar_t* buffer, int32_t& length);
