// The status codes that the plug-in shares with its hosts, beside the standard HRESULTs.
#pragma once

#include <windows.h>

// Names failure codes as compile-time constants. In each value the top bit is set, so FAILED() is
// true for it. The facility is 4, FACILITY_ITF, whose codes COM leaves to the interface that
// returns them; only E_END_OF_DATA has another. The casts are needed because such a hex literal is
// unsigned while HRESULT is a signed long.
inline constexpr HRESULT E_DISK_FULL = static_cast<HRESULT>(0x8004E002);
inline constexpr HRESULT E_BUSY = static_cast<HRESULT>(0x8004E005);
inline constexpr HRESULT E_FILE_CREATE = static_cast<HRESULT>(0x8004E006);
inline constexpr HRESULT E_FILE_OPEN = static_cast<HRESULT>(0x8004E007);
inline constexpr HRESULT E_FILE_READ = static_cast<HRESULT>(0x8004E008);
inline constexpr HRESULT E_FILE_WRITE = static_cast<HRESULT>(0x8004E009);
// Also the ordinary end of a bounded chunk walk: ChunkFile::NextChunk gives it when the bytes left
// can't hold another header.
inline constexpr HRESULT E_ITEM_NOT_FOUND = static_cast<HRESULT>(0x8004E00A);
inline constexpr HRESULT E_FILE_CORRUPT = static_cast<HRESULT>(0x8004E00B);
inline constexpr HRESULT E_CANCELLED = static_cast<HRESULT>(0x8004E00C);
inline constexpr HRESULT E_BAD_FILE_NAME = static_cast<HRESULT>(0x8004E00D);
inline constexpr HRESULT E_RESOURCE_MISSING = static_cast<HRESULT>(0x8004E00E);
inline constexpr HRESULT E_CODEC_OPEN = static_cast<HRESULT>(0x8004E011);
inline constexpr HRESULT E_CODEC_CONVERT = static_cast<HRESULT>(0x8004E012);
inline constexpr HRESULT E_UNSUPPORTED_FORMAT = static_cast<HRESULT>(0x8004E016);
inline constexpr HRESULT E_EXCEPTION_OCCURRED = static_cast<HRESULT>(0x8004E017);
inline constexpr HRESULT E_UNSUPPORTED_VERSION = static_cast<HRESULT>(0x8004E01C);
inline constexpr HRESULT E_CODEC_FAILED = static_cast<HRESULT>(0x8004E01E);
inline constexpr HRESULT E_TOO_MANY_FILES = static_cast<HRESULT>(0x8004E026);
inline constexpr HRESULT E_FILE_EXISTS = static_cast<HRESULT>(0x8004E032);
inline constexpr HRESULT E_STREAM_READ = static_cast<HRESULT>(0x8004E038);
inline constexpr HRESULT E_BUFFER_TOO_SMALL = static_cast<HRESULT>(0x8004E03C);
inline constexpr HRESULT E_SHARING_VIOLATION = static_cast<HRESULT>(0x8004E05A);
inline constexpr HRESULT E_PROJECT_INFO_INVALID = static_cast<HRESULT>(0x8004E05D);
// Not for RIFF alone: ChunkFile::ReadFormHeader gives it for a wrong form id in any of its
// formats.
inline constexpr HRESULT E_NO_RIFF_HEADER = static_cast<HRESULT>(0x8004E080);
inline constexpr HRESULT E_NO_LIST_HEADER = static_cast<HRESULT>(0x8004E081);
inline constexpr HRESULT E_ZERO_CHUNK_SIZE = static_cast<HRESULT>(0x8004E082);
// Given for a negative size on reading, and on writing for one that the format's size field can't
// hold.
inline constexpr HRESULT E_BAD_CHUNK_SIZE = static_cast<HRESULT>(0x8004E083);
inline constexpr HRESULT E_INVALID_DEVICE = static_cast<HRESULT>(0x800404B0);
inline constexpr HRESULT E_END_OF_DATA = static_cast<HRESULT>(0x800A0026);
