// Wave64 files: GUIDs for ids, 64-bit sizes that count the header, bodies padded to eight bytes.
#pragma once

#include "tags/chunks/chunk_file.h"

// These aliases are constant function pointers. Default arguments don't carry over to a call
// through them, and a function that gains an overload can no longer initialize its `auto` alias.
inline constexpr auto W64GetPosition = GetChunkPosition;
inline constexpr auto W64SetPosition = SetChunkPosition;
inline constexpr auto W64WriteBytes = WriteChunkBytes;
inline constexpr auto W64SkipBody = Wave64File::SkipBody;
inline constexpr auto W64ReadBody = Wave64File::ReadBody;
inline constexpr auto W64ReadBodyBounded = Wave64File::ReadBodyBounded;
inline constexpr auto W64ReadBlock = Wave64File::ReadBlock;
inline constexpr auto W64WriteBody = Wave64File::WriteBody;
inline constexpr auto W64SeekFirstChunk = Wave64File::SeekFirstChunk;

inline constexpr auto W64ReadChunkHeader = Wave64File::ReadChunkHeader;
inline constexpr auto W64ReadListHeader = Wave64File::ReadListHeader;
inline constexpr auto W64ReadFormHeader = Wave64File::ReadFormHeader;
inline constexpr auto W64WriteChunkHeader = Wave64File::WriteChunkHeader;
inline constexpr auto W64WriteChunk = Wave64File::WriteChunk;
inline constexpr auto W64WriteListHeader = Wave64File::WriteListHeader;
inline constexpr auto W64WriteFormHeader = Wave64File::WriteFormHeader;
inline constexpr auto W64SetFormSize = Wave64File::SetFormSize;
inline constexpr auto W64AddFormSize = Wave64File::AddFormSize;

inline constexpr auto W64FindChunk = Wave64File::FindChunk;
inline constexpr auto W64FindChunkFromStart = Wave64File::FindChunkFromStart;
inline constexpr auto W64FindList = Wave64File::FindList;
inline constexpr auto W64FindListFromStart = Wave64File::FindListFromStart;
inline constexpr auto W64CountChunks = Wave64File::CountChunks;
inline constexpr auto W64SkipChunks = Wave64File::SkipChunks;

inline constexpr auto SeekToWave64End = Wave64File::SeekToFormEnd;
inline constexpr auto BeginWave64Chunk = Wave64File::BeginChunk;
inline constexpr auto EndWave64Chunk = Wave64File::EndChunk;

inline bool GuidEquals(const GUID& a, const GUID& b) { return a == b; }

// S_OK for a positive multiple of eight, such as 16. A negative or unpadded size, such as 12, is
// E_BAD_CHUNK_SIZE, and 0 has a code of its own so that callers can tell it apart.
HRESULT W64CheckChunkSize(int64_t size);
HRESULT W64RemoveChunk(HANDLE file, const GUID& id, int64_t* removed);

// Negative when the file's position lies before `start`.
int64_t W64DistanceFrom(HANDLE file, int64_t start);
// Pads relative to `start`, not to the beginning of the file.
HRESULT W64PadFrom(HANDLE file, int64_t start);

// Chunks at the file's position, which may lie inside a list; the form's size is the caller's business.
HRESULT W64BeginChunk(HANDLE file, const GUID& id, int64_t& start);
// Closed by W64EndChunk, just as a plain chunk is.
HRESULT W64BeginList(HANDLE file, const GUID& type, int64_t& start);
// Needs the file's position at the end of the body and the `start` that the matching Begin call
// gave. Until it succeeds, the header still says 0.
HRESULT W64EndChunk(HANDLE file, int64_t start);
// A failure on the way leaves what was already written in the file.
HRESULT W64WriteChunkPatched(HANDLE file, const GUID& id, ByteSpan body);
