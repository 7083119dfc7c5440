/*
 * Gathers the metadata of an MP3 file from its ID3 tag, the reader's text items and a sidecar
 * file, and gives it to the host as streams and records. A request first runs the loader for its
 * group, which keeps its results in loaded_; the streams made from them are cached there too.
 * LoadAll also runs the three smaller loaders, which can equally be reached by requests of their
 * own. Reference counts go to the file object, which owns this one, and emptying loaded_ makes the
 * next request load afresh.
 */
#include "plugin/reading/metadata_reader.h"

#include "foundation/file.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "plugin/reading/media_file.h"
#include "tags/metadata/list_streams.h"
#include "tags/metadata/marker_readers.h"
#include "tags/metadata/sidecar.h"
#include "tags/metadata/summary_readers.h"
#include "tags/metadata/tag_chunk_import.h"
#include "tags/metadata/tag_chunks.h"

#include <bit>

namespace {

constexpr uint32_t kFallbackSampleRate = 44100;

// Empty when the file has none. The name that we write is tried first.
UniqueFile OpenSidecar(const wchar_t* mediaPath) {
    // The search ends at the first name that passes both tests, even if that file then can't be
    // opened.
    for (const bool append : {true, false}) {
        wchar_t name[MAX_PATH];
        if (SUCCEEDED(MakeSidecarName(mediaPath, name, MAX_PATH, append)) && IsSidecarOf(mediaPath, name))
            return OpenForReading(name);
    }
    return {};
}

template <class Record>
HRESULT CopyRecord(const std::optional<Record>& record, Record* out) {
    if (!out) return E_INVALIDARG;
    if (record) *out = *record;
    return record ? S_OK : S_FALSE;
}

}  // namespace

GUID GetRecordKindGuid(int listIndex) {
    // In the order of MetadataListIndex, and to be changed with it. A 0 marks a list without typed
    // records: index 3, kSummaryRecords, has a kind, while index 2, kSummaryItems, has none.
    constexpr uint32_t kinds[kMetadataListCount] = {
        0, kKindMarkers, 0, kKindSummary, 0, kKindStretchInfo2, kKindBeatMarkers, kKindDetectedBeats};
    return listIndex >= 0 && listIndex < kMetadataListCount ? GuidOfKind(kinds[listIndex]) : GUID{};
}

HRESULT EmptyMetadataList(DynArray& list) {
    list.RemoveRange(0, list.Count());
    return S_OK;
}

HRESULT Mp3MetadataReader::QueryInterface(REFIID iid, void** out) { return FindMetadataInterface(this, iid, out); }

ULONG Mp3MetadataReader::AddRef() {
    file_.AddRef();
    return ++references_;
}

ULONG Mp3MetadataReader::Release() {
    // Kept in a local because references_ may be gone once the file has been released.
    const ULONG left = references_ > 0 ? --references_ : 0;
    // This may be the end of the file object, and so of this one.
    file_.Release();
    return left;
}

// Runs `load` on the given tag, or else on one read from the file just for this call. That tag
// ends with the call, so `load` has to copy what it keeps.
template <class Load>
HRESULT Mp3MetadataReader::WithTag(const Id3Tag* tag, Load load) {
    if (tag) return load(*tag);
    wchar_t path[MAX_PATH];
    RETURN_IF_FAILED(file_.GetPath(path, MAX_PATH));
    Id3Tag fileTag;
    const HRESULT read = fileTag.ReadFromFile(path);
    // Passed on, since going on with an empty tag would store the file's data as missing.
    if (read == E_OUTOFMEMORY) return read;
    // A tag of another version, or a damaged one, counts as none, so that the ID3v1 texts and the sidecar
    // stay in reach.
    if (FAILED(read)) fileTag.Clear();
    return load(fileTag);
}

HRESULT Mp3MetadataReader::LoadAll() {
    if (loaded_.lists) return S_OK;
    return WithTag(nullptr, [&](const Id3Tag& tag) {
        // One reading of the tag serves these loaders and the lists. Each returns at once if an
        // earlier request has loaded its part.
        RETURN_IF_FAILED(LoadMediaLibraryChunks(&tag));
        RETURN_IF_FAILED(LoadLoopChunks(&tag));
        RETURN_IF_FAILED(LoadProjectInfo(&tag));
        // Half-filled lists are never served: a host that saved them would wipe out the other half.
        Lists lists;
        RETURN_IF_FAILED(LoadLists(tag, lists));
        loaded_.lists = std::move(lists);
        return S_OK;
    });
}

HRESULT Mp3MetadataReader::LoadLists(const Id3Tag& tag, Lists& lists) {
    wchar_t path[MAX_PATH];
    RETURN_IF_FAILED(file_.GetPath(path, MAX_PATH));
    for (ServedList& list : lists) RETURN_IF_FAILED(CreateSharedList(list.items));
    const auto list = [&](MetadataListIndex index) { return lists[index].items.get(); };
    if (reader_) RETURN_IF_FAILED(reader_->CopyMetadataItems(path, *list(kSummaryItems)));

    // From here on, something damaged gives what it can and doesn't keep the rest from the host.
    ImportStretchInfo2Chunk(tag, *list(kStretchInfo2Records));
    ImportBeatMarkerList(tag, *list(kBeatMarkerRecords));
    ImportDetectedBeatList(tag, *list(kDetectedBeatRecords));
    const uint32_t rate = SampleRate();
    if (const UniqueFile sidecar = OpenSidecar(path)) {
        ReadRiffMarkers(sidecar.Get(), rate, list(kMarkerItems), nullptr);
        ReadRiffInfo(sidecar.Get(), list(kSummaryItems), list(kSummaryRecords));
    }
    if (GlobalBlock markers; SUCCEEDED(ReadTagChunk(kMarkersChunk, tag, markers))) {
        // The tag's own markers take the place of the sidecar's; without this step the list could
        // hold both sets. If the tag's marker chunk can't be read, the sidecar's items stay.
        EmptyMetadataList(*list(kMarkerItems));
        ImportMarkerChunk(markers, rate, *list(kMarkerItems), *list(kMarkerRecords));
    }
    return S_OK;
}

uint32_t Mp3MetadataReader::SampleRate() {
    return SUCCEEDED(file_.Probe()) && file_.Info().sampleRate != 0 ? file_.Info().sampleRate : kFallbackSampleRate;
}

HRESULT Mp3MetadataReader::LoadLoopChunks(const Id3Tag* given) {
    if (loaded_.stretchList.items) return S_OK;
    return WithTag(given, [&](const Id3Tag& tag) {
        // The list also marks this group as loaded, so a tag without these chunks isn't searched
        // for them again.
        RETURN_IF_FAILED(CreateSharedList(loaded_.stretchList.items));
        loaded_.loopInfo = ReadTagRecord<LoopInfo>(kLoopInfoChunk, tag);
        loaded_.stretchInfo = ReadTagRecord<StretchInfo>(kStretchInfoChunk, tag);
        return loaded_.stretchInfo ? ImportStretchList(tag, *loaded_.stretchList.items) : S_OK;
    });
}

HRESULT Mp3MetadataReader::LoadMediaLibraryChunks(const Id3Tag* given) {
    if (loaded_.libraryList.items) return S_OK;
    return WithTag(given, [&](const Id3Tag& tag) {
        RETURN_IF_FAILED(CreateSharedList(loaded_.libraryList.items));
        const auto info = ReadTagRecord<MediaLibraryInfo>(kLibraryInfoChunk, tag);
        // Another version counts as no library info: libraryInfo stays empty, and GetInfo and
        // GetListStream answer S_FALSE.
        if (!info || info->version != kMetadataVersion) return S_OK;
        loaded_.libraryInfo = info;
        return ImportMediaLibraryList(tag, info->count, *loaded_.libraryList.items);
    });
}

HRESULT Mp3MetadataReader::LoadProjectInfo(const Id3Tag* given) {
    if (loaded_.project) return S_OK;
    // Made before the tag is read, so that GetPart can dereference it even when the reading fails.
    ProjectInfo& project = loaded_.project.emplace();
    return WithTag(given, [&](const Id3Tag& tag) { return ImportProjectInfo(tag, project); });
}

template <class Stream>
HRESULT Mp3MetadataReader::ServedList::HandOut(IStream** out) {
    // Made once and then shared, so callers who ask for the same list also share the stream's
    // position.
    if (!stream) stream = MakeComObject<Stream>(items);
    return stream ? stream.CopyTo(out) : E_OUTOFMEMORY;
}

template <class Stream>
HRESULT Mp3MetadataReader::GetItemStream(MetadataListIndex index, IStream** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    RETURN_IF_FAILED(LoadAll());
    return (*loaded_.lists)[index].HandOut<Stream>(out);
}

HRESULT Mp3MetadataReader::GetMarkerStream(IStream** out) { return GetItemStream<MarkerListStream>(kMarkerItems, out); }

HRESULT Mp3MetadataReader::GetTextPairStream(IStream** out) {
    return GetItemStream<TextPairListStream>(kTextPairItems, out);
}

HRESULT Mp3MetadataReader::GetSummaryStream(IStream** out) {
    return GetItemStream<SummaryListStream>(kSummaryItems, out);
}

HRESULT Mp3MetadataReader::GetSummaryText(uint32_t id, wchar_t* buffer, int32_t capacity) {
    if (!buffer || capacity <= 0) return E_INVALIDARG;
    buffer[0] = L'\0';
    RETURN_IF_FAILED(LoadAll());
    for (const auto* item : (*loaded_.lists)[kSummaryItems].items->Elements<const MetadataTextItem*>()) {
        if (item->id != id) continue;
        // The text lies directly behind the item's header, hence `item + 1`. If several items have
        // the id, the first one is served.
        StrCopyN(buffer, reinterpret_cast<const wchar_t*>(item + 1), capacity);
        return S_OK;
    }
    return E_ITEM_NOT_FOUND;
}

HRESULT Mp3MetadataReader::GetLoopInfo(LoopInfo* out) {
    RETURN_IF_FAILED(LoadLoopChunks());
    return CopyRecord(loaded_.loopInfo, out);
}

HRESULT Mp3MetadataReader::GetStretchInfo(StretchInfo* out) {
    RETURN_IF_FAILED(LoadLoopChunks());
    return CopyRecord(loaded_.stretchInfo, out);
}

HRESULT Mp3MetadataReader::GetStretchListStream(IStream** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    RETURN_IF_FAILED(LoadLoopChunks());
    return loaded_.stretchInfo ? loaded_.stretchList.HandOut<StretchListStream>(out) : S_FALSE;
}

HRESULT Mp3MetadataReader::GetInfo(MediaLibraryInfo* out) {
    RETURN_IF_FAILED(LoadMediaLibraryChunks());
    return CopyRecord(loaded_.libraryInfo, out);
}

HRESULT Mp3MetadataReader::GetListStream(IStream** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    RETURN_IF_FAILED(LoadMediaLibraryChunks());
    return loaded_.libraryInfo ? loaded_.libraryList.HandOut<MediaLibraryListStream>(out) : S_FALSE;
}

HRESULT Mp3MetadataReader::Reset() {
    enumPosition_ = 0;
    return S_OK;
}

// Serves the lists with typed records and passes over the others: from position 0 these are 1, 3,
// 5, 6 and 7, then S_FALSE until Reset. The position belongs to the object, so callers share it.
HRESULT Mp3MetadataReader::Next(IStream** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    while (enumPosition_ < kMetadataListCount && GetRecordKindGuid(enumPosition_) == GUID{}) ++enumPosition_;
    if (enumPosition_ == kMetadataListCount) return S_FALSE;
    RETURN_IF_FAILED(LoadAll());
    const int index = enumPosition_++;
    ServedList& list = (*loaded_.lists)[index];
    if (!list.stream)
        RETURN_IF_FAILED(CreateRecordListStream(list.items, GetRecordKindGuid(index), list.stream.GetAddressOf()));
    return list.stream.CopyTo(out);
}

HRESULT Mp3MetadataReader::GetPart(ProjectInfoFlags part, IStream** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    LoadProjectInfo();
    const ProjectInfo& project = *loaded_.project;
    const HRESULT validity = project.Validate();
    if (FAILED(validity)) return E_ITEM_NOT_FOUND;
    // An absent part gives a success code with a null *out, so callers have to test the pointer.
    if (!project.Has(part)) return validity;

    // The part has to be a single bit: 8, for instance, has three zeros below it and uses slot 3.
    ComPtr<IStream>& cached = loaded_.partStreams[std::countr_zero<uint32_t>(part)];
    if (!cached) {
        ComPtr<IStream> stream;
        RETURN_IF_FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf()));
        RETURN_IF_FAILED(project.WritePart(part, stream.Get()));
        // Cached only once it is written in full, so a failure doesn't leave half a part for later
        // calls.
        cached = std::move(stream);
    }
    // The position tells the length, wherever the last caller left it.
    RETURN_IF_FAILED(cached->Seek({}, STREAM_SEEK_END, nullptr));
    cached.CopyTo(out);
    return validity;
}
