/*
 * Stores a project's information as one chunk for each part, followed by a version chunk that
 * vouches for the whole set. The version is therefore written last, removed first and read first,
 * and without it nothing is read. Writing removes the old set before it appends the new one in the
 * table's order. The templates do this for RIFF and Wave64 alike, and the functions at the end
 * pick the format. SaveProjectInfo also opens the file, which may be a sidecar that has to be
 * started first.
 */
#include "tags/metadata/project_chunks.h"

#include "sdk/com_object.h"
#include "tags/chunks/chunk_file.h"
#include "tags/metadata/project_exchange.h"
#include "tags/metadata/sidecar.h"

#include <ranges>

namespace {

constexpr uint32_t kVersion = 0x01000100;
// Accepted when reading, but never written.
constexpr uint32_t kFirstVersion = 0x01000000;
// No flag at all, so the version can have a row in the table without being taken for a part.
constexpr auto kVersionPart = ProjectInfoFlags{};

struct ProjectChunk {
    ProjectInfoFlags part;
    uint32_t id;
    GUID guid;
    size_t requiredSize = 0;  // 0 for a part that may be missing.
};

// In the order of writing: the version comes last, so that a write that was cut short isn't taken for whole.
// clang-format off
constexpr ProjectChunk ProjectChunkTable[] = {
    {kProjectPath, FourCC("splp"),
     {0x830AC81C, 0x4C96, 0x4F91, {0x99, 0x75, 0xC7, 0x07, 0xE1, 0x73, 0x6E, 0xC7}}, 3},
    {kProjectCommandLine, FourCC("spcl"),
     {0xCBE52EDB, 0xC5D2, 0x44BC, {0xB5, 0xDC, 0xEF, 0x55, 0xE9, 0x46, 0xF0, 0x73}}, 2},
    {kProjectRendererGuid, FourCC("sprg"),
     {0x9F4A912F, 0x9D66, 0x426E, {0xA7, 0x81, 0xF9, 0xE7, 0xE0, 0x15, 0x24, 0xFE}}},
    {kProjectTemplateName, FourCC("srtn"),
     {0xB5EDD3A2, 0x0673, 0x4466, {0x84, 0x46, 0xCA, 0x87, 0xDD, 0x80, 0xA4, 0x87}}},
    {kProjectAuxData1, FourCC("srtd"),
     {0x7834233F, 0x573A, 0x475E, {0x8F, 0x02, 0x56, 0x8D, 0x13, 0x1B, 0xE2, 0xDF}}},
    {kProjectAuxData2, FourCC("srat"),
     {0x29C90B65, 0xD288, 0x4F92, {0x81, 0x4F, 0x1C, 0x67, 0x59, 0x3A, 0x68, 0x60}}},
    {kProjectCreatorAppInfo, FourCC("spca"),
     {0xFCD163D0, 0xD709, 0x4568, {0x91, 0x10, 0x83, 0x1D, 0x2C, 0x94, 0x55, 0xF2}}},
    {kProjectAppWindowClassName, FourCC("spcc"),
     {0x738F13D9, 0xB70F, 0x4309, {0x98, 0x8E, 0x48, 0x42, 0x53, 0x26, 0xF6, 0x69}}},
    {kProjectAuxData3, FourCC("spem"),
     {0x6D0BE4ED, 0xC296, 0x4596, {0x93, 0x43, 0x25, 0xEC, 0x04, 0x37, 0x54, 0xED}}},
    {kVersionPart, FourCC("splv"),
     {0xE4E76B7B, 0x339F, 0x4820, {0x8A, 0xA9, 0x69, 0x15, 0xA7, 0x22, 0x02, 0x4E}}, sizeof kVersion},
};
// clang-format on

constexpr std::span kPartChunks(ProjectChunkTable, std::size(ProjectChunkTable) - 1);
// Takes the row behind the nine parts, so the version has to stay last in the table. A row added
// after it would become the version chunk.
constexpr const ProjectChunk& kVersionChunk = ProjectChunkTable[kPartChunks.size()];

// The unnamed parameter only selects the overload: templates pass Format() and get the kind of id
// that their format uses.
uint32_t IdOf(const ProjectChunk& chunk, RiffFormat) { return chunk.id; }
GUID IdOf(const ProjectChunk& chunk, Wave64Format) { return chunk.guid; }

// Aux data 2 means nothing without aux data 1.
bool IsStored(const ProjectChunk& chunk, const ProjectInfo& info) {
    return chunk.part != kProjectAuxData2 || info.Has(kProjectAuxData1);
}

// A missing chunk counts as empty.
template <class Format>
HRESULT ReadProjectChunk(HANDLE file, const ProjectChunk& chunk, GlobalBlock& data) {
    ChunkBlock block;
    const HRESULT found = ChunkFile<Format>::FindChunkFromStart(file, IdOf(chunk, Format()), block.size, nullptr);
    if (found != E_ITEM_NOT_FOUND) {
        RETURN_IF_FAILED(found);
        RETURN_IF_FAILED(ChunkFile<Format>::ReadBlock(file, block));
    }
    data = std::move(block.data);
    // A missing chunk arrives here with a size of 0, so it fails only if the part is required. A
    // path chunk of 2 bytes is corrupt because it needs 3, while a missing template name is fine.
    return data.size() < chunk.requiredSize ? E_FILE_CORRUPT : S_OK;
}

template <class Format>
HRESULT ReadProjectInfo(HANDLE file, ProjectInfo& info, bool& found) {
    // Done first, so that the caller has an empty `info` after any failure.
    found = false;
    info.Clear();
    GlobalBlock data;
    RETURN_IF_FAILED(ReadProjectChunk<Format>(file, kVersionChunk, data));
    // ReadProjectChunk has refused fewer bytes; this refuses more.
    if (data.size() != sizeof kVersion) return E_FILE_CORRUPT;
    const auto version = LoadLe<uint32_t>(data.data());
    if (version != kVersion && version != kFirstVersion) return E_UNSUPPORTED_VERSION;

    // Collected in a local object, so that a chunk that fails halfway doesn't leave the caller
    // with half of the parts.
    ProjectInfo read;
    for (const ProjectChunk& chunk : kPartChunks) {
        RETURN_IF_FAILED(ReadProjectChunk<Format>(file, chunk, data));
        // IsStored looks at what has been read so far, so aux data 1 must stay ahead of aux data 2
        // in the table.
        if (!data.empty() && IsStored(chunk, read)) RETURN_IF_FAILED(read.SetPart(chunk.part, data));
    }
    read.Withhold(kProjectAuxData3);
    info = std::move(read);
    found = true;
    return S_OK;
}

template <class Format>
HRESULT WriteProjectChunk(HANDLE file, const typename Format::Id& id, ByteSpan data, int64_t& added) {
    using File = ChunkFile<Format>;
    added = 0;
    // Null data leaves a chunk that is already there as it is.
    if (!data.data()) return S_OK;
    int64_t size = 0;
    int64_t remaining = 0;
    const HRESULT found = File::FindChunkFromStart(file, id, size, &remaining);
    if (found != E_ITEM_NOT_FOUND) {
        RETURN_IF_FAILED(found);
        // The size comes from the file. If it reached past the enclosing chunk or the end of the
        // file, the zeros below would overwrite what follows or make the file grow.
        if (size > std::min(remaining, BytesLeftInFile(file))) return E_BAD_CHUNK_SIZE;
        // The old chunk is reused if the data fits, and `added` stays 0. With 30 bytes for a chunk
        // of 40, the last 10 become zeros, so a reader gets all 40.
        if (size >= data.size()) {
            RETURN_IF_FAILED(WriteChunkBytes(file, data));
            return WriteZeros(file, size - data.size());
        }
        // The chunk is too small, so it is renamed to junk and a new one is appended. The file
        // stands at the chunk's body here, and going back by the header's size leads to its id.
        RETURN_IF_FAILED(PatchChunkBytes(file, GetFilePosition(file) - File::kHeaderSize, BytesOf(Format::kJunkId)));
    }
    return File::AppendChunk(file, id, data, &added);
}

template <class Format>
HRESULT RemoveProjectChunks(HANDLE file, int64_t& removed) {
    removed = 0;
    // Backwards, so that the version goes first.
    for (const ProjectChunk& chunk : std::views::reverse(ProjectChunkTable)) {
        // Starts at 0 for each chunk, so that a missing one adds nothing to the total.
        int64_t size = 0;
        RETURN_IF_FAILED(IgnoreNotFound(ChunkFile<Format>::RemoveChunk(file, IdOf(chunk, Format()), &size, false)));
        removed += size;
    }
    return S_OK;
}

template <class Format>
HRESULT WriteProjectInfo(HANDLE file, const ProjectInfo& info) {
    // Checked before anything is removed, so that information that isn't valid leaves the old
    // chunks in place.
    RETURN_IF_FAILED(info.Validate());
    int64_t change = 0;
    // Parts that the new information lacks would otherwise stay, and chunks that were reused would
    // keep their old places instead of the table's order.
    RETURN_IF_FAILED(RemoveProjectChunks<Format>(file, change));
    for (const ProjectChunk& chunk : kPartChunks) {
        if (!info.Has(chunk.part) || !IsStored(chunk, info)) continue;
        RETURN_IF_FAILED(WriteProjectChunk<Format>(file, IdOf(chunk, Format()), info.Part(chunk.part), change));
    }
    return WriteProjectChunk<Format>(file, IdOf(kVersionChunk, Format()), BytesOf(kVersion), change);
}

// `sidecarOf` is the media file when `path` is its sidecar, and otherwise null.
template <class Format>
HRESULT SaveProjectInfo(const wchar_t* path, const wchar_t* sidecarOf, IUnknown* host) {
    const auto source = QueryFor<IProjectInfo>(host);
    // Returns before the file is opened, because OPEN_ALWAYS would create one with nothing to put
    // in it.
    if (!source) return S_OK;
    const UniqueFile file = OpenChunkFile(path, kReadWrite, OPEN_ALWAYS);
    if (!file) return LastErrorToStatus();
    // Only a sidecar that was just created, or is empty, needs its header and the name of its
    // media file; one with contents has been started before.
    if (sidecarOf && GetFileSize64(file.Get()) == 0) {
        RETURN_IF_FAILED(WriteSidecarHeader(file.Get()));
        RETURN_IF_FAILED(WriteNameChunk(file.Get(), sidecarOf));
    }
    ProjectInfo info;
    const HRESULT status = ReadProjectInfoParts(source.Get(), info);
    // Compared with S_OK and not tested for failure, so any other success code is also passed on
    // without writing.
    return status == S_OK ? WriteProjectInfo<Format>(file.Get(), info) : status;
}

}  // namespace

HRESULT ReadProjectInfoRiff(HANDLE file, ProjectInfo& info, bool& found) {
    return ReadProjectInfo<RiffFormat>(file, info, found);
}

HRESULT ReadProjectInfoWave64(HANDLE file, ProjectInfo& info, bool& found) {
    return ReadProjectInfo<Wave64Format>(file, info, found);
}

HRESULT WriteProjectInfoRiff(HANDLE file, const ProjectInfo& info) { return WriteProjectInfo<RiffFormat>(file, info); }

HRESULT WriteProjectInfoWave64(HANDLE file, const ProjectInfo& info) {
    return WriteProjectInfo<Wave64Format>(file, info);
}

HRESULT WriteProjectChunkRiff(HANDLE file, uint32_t id, ByteSpan data, int64_t& added) {
    return WriteProjectChunk<RiffFormat>(file, id, data, added);
}

HRESULT WriteProjectChunkWave64(HANDLE file, const GUID& id, ByteSpan data, int64_t& added) {
    return WriteProjectChunk<Wave64Format>(file, id, data, added);
}

HRESULT WriteProjectChunkAny(HANDLE file, uint32_t id, const GUID& guid, ByteSpan data, bool wave64, int64_t& added) {
    added = 0;
    if (!data.data()) return S_OK;
    // Unlike WriteProjectChunk, this leaves the handling of an existing chunk to the format's own
    // WriteChunk.
    return wave64 ? Wave64File::WriteChunk(file, guid, data, &added) : RiffFile::WriteChunk(file, id, data, &added);
}

HRESULT RemoveProjectChunksRiff(HANDLE file, int64_t& removed) {
    return RemoveProjectChunks<RiffFormat>(file, removed);
}

HRESULT RemoveProjectChunksWave64(HANDLE file, int64_t& removed) {
    return RemoveProjectChunks<Wave64Format>(file, removed);
}

HRESULT SaveProjectInfoRiff(const wchar_t* mediaPath, IUnknown* host, bool toSidecar) {
    if (!host || !toSidecar) return SaveProjectInfo<RiffFormat>(mediaPath, nullptr, host);
    wchar_t sidecar[MAX_PATH];
    RETURN_IF_FAILED(ChooseSidecarName(mediaPath, sidecar, MAX_PATH));
    // The media path goes along so that a new sidecar can name the file it belongs to.
    return SaveProjectInfo<RiffFormat>(sidecar, mediaPath, host);
}

HRESULT SaveProjectInfoWave64(const wchar_t* mediaPath, IUnknown* host) {
    return SaveProjectInfo<Wave64Format>(mediaPath, nullptr, host);
}
