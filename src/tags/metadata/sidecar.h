// The sidecar: a small RIFF file beside a media file that holds metadata for it, and says in
// a name chunk whose it is. Most operations can put the metadata into the media file itself instead.
// `kinds` are MetadataKind flags, and `rate` turns the host's times into samples.
#pragma once

#include "sdk/metadata.h"
#include "sdk/metadata_records.h"

struct MarkerSidecarFile {
    static constexpr wchar_t kExtension[] = L".mwl";
    static constexpr uint32_t kFormType = FourCC("MWPL");
    static constexpr uint32_t kNameChunkId = FourCC("MWPI");
};

// song.mp3.mwl with `append`, else song.mwl. E_INVALIDARG when the longer one wouldn't fit.
HRESULT MakeSidecarName(const wchar_t* mediaPath, wchar_t* name, int capacity, bool append);
bool IsSidecarOf(const wchar_t* mediaPath, const wchar_t* sidecarPath);
// Without a sidecar, `name` is the appended one.
bool FindSidecar(const wchar_t* mediaPath, wchar_t* name, int capacity);
// Where a new sidecar goes: the appended name, unless the sidecar of a file such as song.mp3.wav stands
// there. Then the replaced name; E_FILE_EXISTS when that isn't ours to take either.
HRESULT ChooseSidecarName(const wchar_t* mediaPath, wchar_t* name, int capacity);
// Deletes the sidecar of that one name, if it belongs to the media file.
HRESULT DeleteOwnSidecar(const wchar_t* mediaPath, bool append);

HRESULT WriteSidecarHeader(HANDLE sidecar);
HRESULT WriteNameChunk(HANDLE sidecar, const wchar_t* mediaPath);
HRESULT ReplaceNameChunk(const wchar_t* sidecarPath, const wchar_t* mediaPath);

// Those of the wanted kinds that the host has data of, or with `countEmpty` a stream for.
uint32_t GetPresentMetadataKinds(IMediaMetadata* host, bool countEmpty, uint32_t wanted);

// When one of these two fails, the old sidecar is as it was.
HRESULT WriteSidecarFile(const wchar_t* mediaPath, const wchar_t* sidecarPath, uint32_t rate, IMediaMetadata* host,
                         uint32_t kinds);
// Replaces those kinds in the sidecar and keeps its other chunks; makes a sidecar when there is none.
HRESULT UpdateSidecarFile(const wchar_t* mediaPath, uint32_t rate, IMediaMetadata* host, uint32_t kinds);

// After a save: the old sidecar goes. With `keep`, the media file has no old chunks to remove.
HRESULT ReplaceSidecarMetadata(const wchar_t* mediaPath, bool keep, uint32_t rate, IMediaMetadata* host,
                               uint32_t mediaKinds, uint32_t sidecarKinds);
HRESULT ReplaceSidecarMetadataWave64(const wchar_t* mediaPath, bool keep, uint32_t rate, IMediaMetadata* host,
                                     uint32_t mediaKinds, uint32_t sidecarKinds);
// After an edit: only the kinds that the host has a stream for change, and an empty stream clears its kind.
HRESULT MergeSidecarMetadata(const wchar_t* mediaPath, uint32_t rate, IMediaMetadata* host, uint32_t mediaKinds,
                             uint32_t sidecarKinds);
HRESULT MergeSidecarMetadataWave64(const wchar_t* mediaPath, uint32_t rate, IMediaMetadata* host, uint32_t mediaKinds,
                                   uint32_t sidecarKinds);

HRESULT SaveSidecarMetadata(const wchar_t* mediaPath, bool toSidecar, uint32_t rate, IMediaMetadata* host,
                            uint32_t kinds);
HRESULT SaveMarkersAndSummary(const wchar_t* mediaPath, bool toSidecar, uint32_t rate, IMediaMetadata* host);
HRESULT SaveMarkersAndSummaryEx(const wchar_t* mediaPath, bool keep, bool toSidecar, uint32_t rate,
                                IMediaMetadata* host);
HRESULT UpdateSidecarMetadata(const wchar_t* mediaPath, bool toSidecar, uint32_t rate, IMediaMetadata* host,
                              uint32_t kinds);
HRESULT UpdateMarkers(const wchar_t* mediaPath, bool toSidecar, uint32_t rate, IMediaMetadata* host);

// A file that can't be opened has nothing to remove.
HRESULT RemoveKindsFromFile(const wchar_t* path, uint32_t kinds, bool wave64);
HRESULT RemoveMarkerChunks(const wchar_t* sidecarPath);
// S_OK or E_ITEM_NOT_FOUND.
HRESULT HasCueChunk(const wchar_t* path);
