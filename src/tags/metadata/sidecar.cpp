/*
 * Keeps a media file's metadata in a small RIFF file beside it, under a replaced or an appended
 * name. Two media files can map to the same sidecar name, so lookups and deletions go by the media
 * name stored inside, through IsSidecarOf. Saves run through RenewSidecar, which writes the new
 * sidecar before it deletes old ones. Edits run through Merge, which touches just the kinds the
 * host has a stream for. New and edited sidecars are built as a staged file that Commit puts in
 * place, while media files are changed in place through UpdateFile.
 */
#include "tags/metadata/sidecar.h"

#include "foundation/file_system.h"
#include "foundation/paths.h"
#include "foundation/staged_file.h"
#include "foundation/strings.h"
#include "tags/metadata/metadata_writer.h"
#include "tags/metadata/record_writers.h"

namespace {

// Windows takes a slash for a backslash, and a file's sidecar mustn't depend on how its path is spelt.
const wchar_t* FindMediaName(const wchar_t* path) {
    // Both separators can occur in one path. For D:/music\song.mp3 this cuts after the slash, and
    // FindFileName then cuts music\song.mp3 at the backslash.
    const wchar_t* slash = std::wcsrchr(path, L'/');
    return FindFileName(slash ? slash + 1 : path);
}

// The media file's name as its sidecar stores it.
struct StoredName {
    explicit StoredName(const wchar_t* mediaPath) { WideToAnsi(text, FindMediaName(mediaPath)); }

    char text[MAX_PATH];
};

// False when the file can't be opened or has no name chunk, or an empty or unreadable one. Callers
// then treat the sidecar as nobody's.
bool ReadNameChunk(const wchar_t* sidecarPath, char (&name)[MAX_PATH]) {
    const UniqueFile file = OpenChunkFile(sidecarPath, GENERIC_READ);
    int64_t size = 0;
    if (!file || FAILED(RiffFindChunkFromStart(file.Get(), MarkerSidecarFile::kNameChunkId, size, nullptr)) ||
        size == 0 || FAILED(RiffReadBodyBounded(file.Get(), MutableBytesOf(name), size)))
        return false;
    // The stored size counts the closing zero, so the 9 bytes of song.mp3 get their zero at index
    // 8, where it already is. A chunk of 400 bytes is cut at index 259. The test for a size of 0
    // above keeps the index from becoming -1.
    name[std::min<int64_t>(size, sizeof name) - 1] = '\0';
    return true;
}

// The appended name of song.mp3 is also the replaced name of song.mp3.wav. A sidecar there that names any
// other file, or one that is gone, is never read again.
bool ServesNeighbour(const wchar_t* mediaPath, const wchar_t* appendedName) {
    // For song.mp3, a stored name of song.mp3.wav gives the extension .wav and the neighbour
    // song.mp3.wav, which matches if that file exists. The file's own sidecar stores song.mp3,
    // which gives song.mp3.mp3 and doesn't match, so it may be overwritten.
    char stored[MAX_PATH];
    if (!ReadNameChunk(appendedName, stored)) return false;
    wchar_t extension[MAX_PATH];
    if (AnsiToWide(extension, FindExtensionA(stored)) == 0) return false;
    wchar_t neighbour[2 * MAX_PATH];
    StrCopyN(neighbour, mediaPath);
    StrAppendN(neighbour, extension);
    // Case is ignored because the front part comes from the caller's path and may be spelt
    // differently from the stored name, though Windows finds the same file.
    return lstrcmpiA(stored, StoredName(neighbour).text) == 0 && FileExists(neighbour);
}

// Such a sidecar serves nobody, and a new save wouldn't leave it either.
bool HoldsOnlyTheName(const wchar_t* sidecarPath) {
    const UniqueFile file = OpenChunkFile(sidecarPath, GENERIC_READ);
    int64_t remaining = 0;
    if (!file || FAILED(RiffFile::EnterForm(file.Get(), remaining))) return false;
    // The walk must get past every chunk to the end of the form before the answer is true. Any
    // other chunk and any failure count as content, since UpdateSidecarFile deletes the file on
    // true.
    for (;;) {
        RiffFile::Id id = 0;
        int64_t size = 0;
        const HRESULT next = RiffFile::NextChunk(file.Get(), id, size, &remaining);
        if (next == E_ITEM_NOT_FOUND) return true;
        if (FAILED(next) || id != MarkerSidecarFile::kNameChunkId ||
            FAILED(RiffFile::PassBody(file.Get(), size, &remaining)))
            return false;
    }
}

// Hands update an open read-write handle and closes it on return. The file is changed in place, so
// what update did before it failed stays done.
HRESULT UpdateFile(const wchar_t* path, auto update) {
    const UniqueFile file = OpenChunkFile(path, kReadWrite);
    return file ? update(file.Get()) : LastErrorToStatus();
}

// Works on a copy, so that the sidecar is either changed as a whole or left as it was.
HRESULT EditSidecar(const wchar_t* path, auto edit) {
    StagedFile staged;
    if (FAILED(staged.Create(path))) return LastErrorToStatus();
    // Create has already made the staged file, so it is closed for CopyFileW to write over it, and
    // FALSE lets the copy replace an existing file.
    const wchar_t* copy = staged.Close();
    if (!CopyFileW(path, copy, FALSE)) return LastErrorToStatus();
    // UpdateFile has closed its handle when it returns, before Commit moves the copy into place.
    // When the edit fails, Commit is never reached.
    RETURN_IF_FAILED(UpdateFile(copy, edit));
    return staged.Commit();
}

// The flag describes the file being changed, not the media file it belongs to. A sidecar is RIFF
// even beside a Wave64 file, so Merge passes false for it.
HRESULT RemoveKinds(HANDLE file, uint32_t kinds, bool wave64) {
    return wave64 ? RemoveWave64ChunksOfKinds(file, kinds) : RemoveChunksOfKinds(file, kinds);
}

HRESULT WriteToMedia(const wchar_t* path, bool keep, uint32_t rate, IMediaMetadata* host, uint32_t kinds, bool wave64) {
    // Returns before the file is opened, so a save that goes wholly to the sidecar also works when
    // the media file can't be written.
    if (kinds == 0) return S_OK;
    return UpdateFile(path, [&](HANDLE file) {
        // Removal has to come before writing, because afterwards it would take out the new chunks
        // of the same kinds as well.
        if (!keep) RETURN_IF_FAILED(RemoveKinds(file, kinds, wave64));
        if (wave64) return WriteMetadataWave64(file, rate, host, kinds);
        // Raw chunks are removed in a step of their own, which needs the host as well as the file.
        // Only the RIFF path gets here.
        if (!keep && (kinds & kKindRawChunks)) RETURN_IF_FAILED(StripRawChunks(file, host));
        return WriteMetadataRiff(file, rate, host, kinds);
    });
}

// Puts a new sidecar, or without kinds none, in place of the media file's own under the `oldNames`, each
// the `append` of MakeSidecarName. These go only once the new one is there.
HRESULT RenewSidecar(const wchar_t* mediaPath, uint32_t rate, IMediaMetadata* host, uint32_t kinds,
                     std::initializer_list<bool> oldNames) {
    // Stays empty when there are no kinds. It then equals none of the old names, so every old
    // sidecar that belongs to the media file is deleted.
    wchar_t written[MAX_PATH] = {};
    if (kinds != 0) {
        RETURN_IF_FAILED(ChooseSidecarName(mediaPath, written, MAX_PATH));
        RETURN_IF_FAILED(WriteSidecarFile(mediaPath, written, rate, host, kinds));
    }
    for (const bool append : oldNames) {
        wchar_t old[MAX_PATH];
        RETURN_IF_FAILED(MakeSidecarName(mediaPath, old, MAX_PATH, append));
        // If song.mp3.mwl was just written, the pass for song.mwl deletes that file when it names
        // song.mp3, and the pass for song.mp3.mwl finds equal names and leaves the new file alone.
        if (StrCompare(old, written) != 0) DeleteOwnSidecar(mediaPath, append);
    }
    return S_OK;
}

// Splits the host's streams between the media file and the sidecar. The sidecar is updated first,
// and if that fails the media file hasn't been touched.
HRESULT Merge(const wchar_t* mediaPath, uint32_t rate, IMediaMetadata* host, uint32_t mediaKinds, uint32_t sidecarKinds,
              bool wave64) {
    // Empty streams count here, because an emptied kind must still have its old chunks removed. A
    // kind without a stream drops out of the mask, and its chunks stay.
    const uint32_t forMedia = GetPresentMetadataKinds(host, true, mediaKinds);
    const uint32_t forSidecar = GetPresentMetadataKinds(host, true, sidecarKinds);
    if (forSidecar != 0) RETURN_IF_FAILED(UpdateSidecarFile(mediaPath, rate, host, forSidecar));
    if (forMedia == 0) return S_OK;

    // The sidecar gives up its copy only once the media file has the new one.
    RETURN_IF_FAILED(WriteToMedia(mediaPath, false, rate, host, forMedia, wave64));
    wchar_t sidecar[MAX_PATH];
    // Without this, the sidecar would go on holding an older copy of a kind that now lives in the
    // media file.
    return FindSidecar(mediaPath, sidecar, MAX_PATH) ? RemoveKindsFromFile(sidecar, forMedia, false) : S_OK;
}

// With countEmpty the stream only has to exist. Otherwise its header must be readable and give a
// count above zero.
bool HasListStream(IMediaMetadata* host, MetadataKind kind, bool countEmpty) {
    const ComPtr<IStream> stream = GetHostListStream(host, kind);
    uint32_t count = 0;
    return stream && (countEmpty || (SUCCEEDED(ReadListStreamHeader(stream.Get(), nullptr, &count)) && count > 0));
}

}  // namespace

HRESULT MakeSidecarName(const wchar_t* mediaPath, wchar_t* name, int capacity, bool append) {
    // The size of kExtension includes its closing zero, so it is 5, and with a capacity of 260 the
    // longest path accepted has 255 characters. The longer name is tested for both forms, so
    // append never decides whether a path is accepted.
    if (!mediaPath || !name || StrLen(mediaPath) + std::ssize(MarkerSidecarFile::kExtension) > capacity)
        return E_INVALIDARG;
    StrCopyN(name, mediaPath, capacity);
    // The search starts at the file name, so that the dot in a.b/song isn't taken for the start of
    // an extension.
    if (!append) name[FindExtension(FindMediaName(name)) - name] = L'\0';
    StrAppendN(name, MarkerSidecarFile::kExtension, capacity);
    return S_OK;
}

// Only the file name is compared, not the folder, so a pair moved together still matches. After a
// rename the two part ways until ReplaceNameChunk stores the new name.
bool IsSidecarOf(const wchar_t* mediaPath, const wchar_t* sidecarPath) {
    char stored[MAX_PATH];
    if (!mediaPath || !sidecarPath || !ReadNameChunk(sidecarPath, stored)) return false;
    // Compared as stored, because a name outside the ANSI code page doesn't survive the way back.
    return std::strcmp(stored, StoredName(mediaPath).text) == 0;
}

bool FindSidecar(const wchar_t* mediaPath, wchar_t* name, int capacity) {
    // If song.mp3 and song.wav both look at song.mwl, it is found only for the one it names, and
    // the other goes on to its appended name. With the appended name tried last, that is the one
    // left in name when neither matches.
    for (const bool append : {false, true})
        if (SUCCEEDED(MakeSidecarName(mediaPath, name, capacity, append)) && IsSidecarOf(mediaPath, name)) return true;
    return false;
}

HRESULT ChooseSidecarName(const wchar_t* mediaPath, wchar_t* name, int capacity) {
    RETURN_IF_FAILED(MakeSidecarName(mediaPath, name, capacity, true));
    // A file at the appended name that serves no neighbour doesn't count as taken, even if it
    // names some other file. The caller will overwrite it.
    if (!ServesNeighbour(mediaPath, name)) return S_OK;
    RETURN_IF_FAILED(MakeSidecarName(mediaPath, name, capacity, false));
    // If song.mp3.mwl serves song.mp3.wav, song.mp3 falls back to song.mwl. When that one belongs
    // to song.wav, the result is E_FILE_EXISTS and nothing is overwritten.
    return !FileExists(name) || IsSidecarOf(mediaPath, name) ? S_OK : E_FILE_EXISTS;
}

// Fails only when the name can't be built. A sidecar that is missing, belongs to another file or
// can't be deleted still gives S_OK.
HRESULT DeleteOwnSidecar(const wchar_t* mediaPath, bool append) {
    wchar_t sidecar[MAX_PATH];
    RETURN_IF_FAILED(MakeSidecarName(mediaPath, sidecar, MAX_PATH, append));
    if (IsSidecarOf(mediaPath, sidecar)) DeleteFileW(sidecar);
    return S_OK;
}

// The form starts out holding its type alone, so its size is that of one id, and it has to grow
// with the chunks that follow.
HRESULT WriteSidecarHeader(HANDLE sidecar) {
    return RiffWriteFormHeader(sidecar, MarkerSidecarFile::kFormType, RiffFile::kIdSize);
}

// Stores the closing zero as well, which ReadNameChunk relies on: song.mp3 takes 9 bytes.
HRESULT WriteNameChunk(HANDLE sidecar, const wchar_t* mediaPath) {
    if (!mediaPath) return E_FAIL;
    const StoredName name(mediaPath);
    return RiffFile::AppendChunk(sidecar, MarkerSidecarFile::kNameChunkId,
                                 AsBytes(name.text, std::strlen(name.text) + 1), nullptr);
}

HRESULT ReplaceNameChunk(const wchar_t* sidecarPath, const wchar_t* mediaPath) {
    if (!sidecarPath || !mediaPath) return E_FAIL;
    return EditSidecar(sidecarPath, [&](HANDLE file) {
        // The old name has to go first, or the search from the start would still find it ahead of
        // the new one. A sidecar without a name chunk is no error and simply gets one.
        RETURN_IF_FAILED(IgnoreNotFound(RiffRemoveChunk(file, MarkerSidecarFile::kNameChunkId, nullptr, false)));
        return WriteNameChunk(file, mediaPath);
    });
}

uint32_t GetPresentMetadataKinds(IMediaMetadata* host, bool countEmpty, uint32_t wanted) {
    if (wanted == 0) return 0;
    uint32_t present = 0;
    ForEachTypedStream(host, [&](IStream*, const MetadataStreamHeader& header) {
        const uint32_t kind = KindOfGuid(header.kind);
        // One sampler stream serves both sampler kinds, and its GUID gives kKindSampler. It is
        // reported as kKindAiffSampler when the caller wants that, or the mask at the end would
        // drop it.
        if (countEmpty || header.count > 0)
            present |= kind == kKindSampler && (wanted & kKindAiffSampler) ? kKindAiffSampler : kind;
        return S_OK;
    });
    // These three kinds can also reach the host as a list stream, which the walk over the typed
    // streams doesn't cover.
    for (const MetadataKind kind : {kKindMarkers, kKindTextPairs, kKindSummary})
        if ((wanted & kind) && HasListStream(host, kind, countEmpty)) present |= kind;
    return present & wanted;
}

// Writes RIFF whatever the media file is, whose path is used just for the name chunk. Each early
// return comes before Commit, the step that puts the staged file at sidecarPath.
HRESULT WriteSidecarFile(const wchar_t* mediaPath, const wchar_t* sidecarPath, uint32_t rate, IMediaMetadata* host,
                         uint32_t kinds) {
    StagedFile file;
    if (FAILED(file.Create(sidecarPath))) return LastErrorToStatus();
    RETURN_IF_FAILED(WriteSidecarHeader(file.Handle()));
    RETURN_IF_FAILED(WriteMetadataRiff(file.Handle(), rate, host, kinds));
    RETURN_IF_FAILED(WriteNameChunk(file.Handle(), mediaPath));
    return file.Commit();
}

// An existing sidecar is edited under the name it has. Without one, RenewSidecar gets only the
// kinds with data and no old names, so if every stream is empty it does nothing.
HRESULT UpdateSidecarFile(const wchar_t* mediaPath, uint32_t rate, IMediaMetadata* host, uint32_t kinds) {
    wchar_t sidecar[MAX_PATH];
    // An emptied kind has nothing to clear where there is no sidecar.
    if (!FindSidecar(mediaPath, sidecar, MAX_PATH))
        return RenewSidecar(mediaPath, rate, host, GetPresentMetadataKinds(host, false, kinds), {});
    RETURN_IF_FAILED(EditSidecar(sidecar, [&](HANDLE file) {
        RETURN_IF_FAILED(RemoveChunksOfKinds(file, kinds));
        return WriteMetadataRiff(file, rate, host, kinds);
    }));
    // If the sidecar held only markers and the marker stream is now empty, the edit removes the
    // marker chunks and writes none, which leaves the name chunk alone.
    if (HoldsOnlyTheName(sidecar)) DeleteFileW(sidecar);
    return S_OK;
}

HRESULT ReplaceSidecarMetadata(const wchar_t* mediaPath, bool keep, uint32_t rate, IMediaMetadata* host,
                               uint32_t mediaKinds, uint32_t sidecarKinds) {
    // Empty streams don't count, so a save without data makes no sidecar and still deletes the old
    // ones. mediaKinds isn't narrowed in this way: without keep, WriteToMedia also removes kinds
    // that the host has no stream for.
    const uint32_t present = GetPresentMetadataKinds(host, false, sidecarKinds);
    RETURN_IF_FAILED(RenewSidecar(mediaPath, rate, host, present, {false, true}));
    return WriteToMedia(mediaPath, keep, rate, host, mediaKinds, false);
}

// Unlike the RIFF variant, this passes sidecarKinds on without narrowing them to those with data,
// and looks for an old sidecar only under the appended name.
HRESULT ReplaceSidecarMetadataWave64(const wchar_t* mediaPath, bool keep, uint32_t rate, IMediaMetadata* host,
                                     uint32_t mediaKinds, uint32_t sidecarKinds) {
    RETURN_IF_FAILED(RenewSidecar(mediaPath, rate, host, sidecarKinds, {true}));
    return WriteToMedia(mediaPath, keep, rate, host, mediaKinds, true);
}

HRESULT MergeSidecarMetadata(const wchar_t* mediaPath, uint32_t rate, IMediaMetadata* host, uint32_t mediaKinds,
                             uint32_t sidecarKinds) {
    return Merge(mediaPath, rate, host, mediaKinds, sidecarKinds, false);
}

HRESULT MergeSidecarMetadataWave64(const wchar_t* mediaPath, uint32_t rate, IMediaMetadata* host, uint32_t mediaKinds,
                                   uint32_t sidecarKinds) {
    return Merge(mediaPath, rate, host, mediaKinds, sidecarKinds, true);
}

// To the sidecar, the media kinds are 0 and the media file isn't even opened. To the media file,
// the sidecar kinds are 0, which deletes the file's own sidecars under both names.
HRESULT SaveSidecarMetadata(const wchar_t* mediaPath, bool toSidecar, uint32_t rate, IMediaMetadata* host,
                            uint32_t kinds) {
    return ReplaceSidecarMetadata(mediaPath, true, rate, host, toSidecar ? 0 : kinds, toSidecar ? kinds : 0);
}

HRESULT SaveMarkersAndSummary(const wchar_t* mediaPath, bool toSidecar, uint32_t rate, IMediaMetadata* host) {
    return SaveMarkersAndSummaryEx(mediaPath, true, toSidecar, rate, host);
}

HRESULT SaveMarkersAndSummaryEx(const wchar_t* mediaPath, bool keep, bool toSidecar, uint32_t rate,
                                IMediaMetadata* host) {
    // The sidecar is replaced as a whole, so other kinds it held are lost. UpdateSidecarMetadata
    // is the way to keep them.
    constexpr uint32_t kKinds = kKindMarkers | kKindSummary;
    return ReplaceSidecarMetadata(mediaPath, keep, rate, host, toSidecar ? 0 : kKinds, toSidecar ? kKinds : 0);
}

// With toSidecar the media file isn't touched, so chunks of these kinds already in it stay there.
// In the other direction, the sidecar loses its copy.
HRESULT UpdateSidecarMetadata(const wchar_t* mediaPath, bool toSidecar, uint32_t rate, IMediaMetadata* host,
                              uint32_t kinds) {
    return MergeSidecarMetadata(mediaPath, rate, host, toSidecar ? 0 : kinds, toSidecar ? kinds : 0);
}

HRESULT UpdateMarkers(const wchar_t* mediaPath, bool toSidecar, uint32_t rate, IMediaMetadata* host) {
    return UpdateSidecarMetadata(mediaPath, toSidecar, rate, host, kKindMarkers);
}

// Works in place, without the staged copy that EditSidecar makes.
HRESULT RemoveKindsFromFile(const wchar_t* path, uint32_t kinds, bool wave64) {
    const UniqueFile file = OpenChunkFile(path, kReadWrite);
    return file ? RemoveKinds(file.Get(), kinds, wave64) : S_OK;
}

HRESULT RemoveMarkerChunks(const wchar_t* sidecarPath) { return RemoveKindsFromFile(sidecarPath, kKindMarkers, false); }

// Any failure, such as a file that can't be opened, also reads as not found.
HRESULT HasCueChunk(const wchar_t* path) {
    const UniqueFile file = OpenChunkFile(path, GENERIC_READ);
    int64_t size = 0;
    return file && SUCCEEDED(RiffFindChunkFromStart(file.Get(), kCueId, size, nullptr)) ? S_OK : E_ITEM_NOT_FOUND;
}
