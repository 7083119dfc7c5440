// RIFF files: four-character ids, 32-bit little-endian sizes, bodies padded to an even length.
#pragma once

#include "tags/chunks/chunk_file.h"

// These are constant function pointers, and a pointer carries no default arguments: a call through
// these names has to pass every argument. The two position calls don't depend on the format and
// lead straight to the shared file calls.
inline constexpr auto RiffGetPosition = GetChunkPosition;
inline constexpr auto RiffSetPosition = SetChunkPosition;
inline constexpr auto RiffSkipBody = RiffFile::SkipBody;
inline constexpr auto RiffReadBody = RiffFile::ReadBody;
inline constexpr auto RiffReadBodyBounded = RiffFile::ReadBodyBounded;
inline constexpr auto RiffReadBlock = RiffFile::ReadBlock;
inline constexpr auto RiffSeekFirstChunk = RiffFile::SeekFirstChunk;

inline constexpr auto RiffReadChunkHeader = RiffFile::ReadChunkHeader;
inline constexpr auto RiffReadListHeader = RiffFile::ReadListHeader;
inline constexpr auto RiffReadFormHeader = RiffFile::ReadFormHeader;
inline constexpr auto RiffWriteChunkHeader = RiffFile::WriteChunkHeader;
inline constexpr auto RiffWriteChunk = RiffFile::WriteChunk;
inline constexpr auto RiffWriteListHeader = RiffFile::WriteListHeader;
inline constexpr auto RiffWriteFormHeader = RiffFile::WriteFormHeader;
inline constexpr auto RiffSetFormSize = RiffFile::SetFormSize;
inline constexpr auto RiffAddFormSize = RiffFile::AddFormSize;

inline constexpr auto RiffFindChunk = RiffFile::FindChunk;
inline constexpr auto RiffFindChunkFromStart = RiffFile::FindChunkFromStart;
inline constexpr auto RiffFindList = RiffFile::FindList;
inline constexpr auto RiffFindListFromStart = RiffFile::FindListFromStart;
inline constexpr auto RiffCountChunks = RiffFile::CountChunks;
inline constexpr auto RiffSkipChunks = RiffFile::SkipChunks;
inline constexpr auto RiffRemoveChunk = RiffFile::RemoveChunk;

inline constexpr auto SeekToRiffEnd = RiffFile::SeekToFormEnd;
inline constexpr auto BeginRiffChunk = RiffFile::BeginChunk;
inline constexpr auto EndRiffChunk = RiffFile::EndChunk;

// Tells an empty chunk from an impossible size, so that callers can treat the two differently: -1
// gives E_BAD_CHUNK_SIZE, 0 gives E_ZERO_CHUNK_SIZE and 1 passes. No upper limit is tested.
constexpr HRESULT RiffCheckChunkSize(int64_t size) {
    return size < 0 ? E_BAD_CHUNK_SIZE : size == 0 ? E_ZERO_CHUNK_SIZE : S_OK;
}

// The form's size field and the four bytes of that field.
inline HRESULT RiffGetFormLength(HANDLE file, int64_t& length) {
    // EnterForm gives the bytes that follow the form type. With a size field of 36 that is 32, and
    // the 8 header bytes make it 40, which is 36 and the field's own 4. The file's position isn't
    // put back here.
    RETURN_IF_FAILED(RiffFile::EnterForm(file, length));
    length += RiffFile::kHeaderSize;
    return S_OK;
}
