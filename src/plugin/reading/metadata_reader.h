// The metadata of an opened MP3 file. The first request loads what the tags and the sidecar hold, and
// later ones are served from memory. The object belongs to its file and keeps that alive, not itself.
#pragma once

#include "plugin/reading/mp3_reader.h"
#include "sdk/metadata.h"
#include "tags/metadata/item_list.h"
#include "tags/metadata/project_info.h"

#include <array>
#include <atomic>
#include <optional>

class Id3Tag;
class Mp3MediaFile;

enum MetadataListIndex {
    kMarkerItems,
    kMarkerRecords,
    kSummaryItems,
    kSummaryRecords,
    kTextPairItems,
    kStretchInfo2Records,
    kBeatMarkerRecords,
    kDetectedBeatRecords,
    kMetadataListCount
};

// The null GUID for a list that holds no typed records.
GUID GetRecordKindGuid(int listIndex);
HRESULT EmptyMetadataList(DynArray& list);

class Mp3MetadataReader final : public IMediaMetadata,
                                public ILoopMetadata,
                                public IMetadataStreamEnum,
                                public IMediaLibraryMetadata,
                                public IProjectInfo {
public:
    explicit Mp3MetadataReader(Mp3MediaFile& file) : file_(file) {}

    // The source of the tags' texts; may be null.
    void SetReader(Mp3Reader* reader) { reader_ = reader; }
    // The next request loads again. Streams that a host still holds go on serving the old items.
    void Clear() { loaded_ = {}; }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP GetMarkerStream(IStream** out) override;
    STDMETHODIMP GetTextPairStream(IStream** out) override;
    STDMETHODIMP Reserved(uint32_t) override { return E_NOTIMPL; }
    STDMETHODIMP GetSummaryText(uint32_t id, wchar_t* buffer, int32_t capacity) override;
    STDMETHODIMP GetSummaryStream(IStream** out) override;

    STDMETHODIMP GetLoopInfo(LoopInfo* out) override;
    STDMETHODIMP GetStretchInfo(StretchInfo* out) override;
    STDMETHODIMP GetStretchListStream(IStream** out) override;

    STDMETHODIMP Reset() override;
    STDMETHODIMP Next(IStream** out) override;

    STDMETHODIMP GetListStream(IStream** out) override;
    STDMETHODIMP GetInfo(MediaLibraryInfo* out) override;

    STDMETHODIMP GetProjectPath(IStream** out) override { return GetPart(kProjectPath, out); }
    STDMETHODIMP GetCommandLine(IStream** out) override { return GetPart(kProjectCommandLine, out); }
    STDMETHODIMP GetRendererGuid(IStream** out) override { return GetPart(kProjectRendererGuid, out); }
    STDMETHODIMP GetTemplateName(IStream** out) override { return GetPart(kProjectTemplateName, out); }
    STDMETHODIMP GetAuxData1(IStream** out) override { return GetPart(kProjectAuxData1, out); }
    STDMETHODIMP GetAuxData2(IStream** out) override { return GetPart(kProjectAuxData2, out); }
    STDMETHODIMP GetAuxData3(IStream** out) override { return GetPart(kProjectAuxData3, out); }
    STDMETHODIMP GetCreatorAppInfo(IStream** out) override { return GetPart(kProjectCreatorAppInfo, out); }
    STDMETHODIMP GetAppWindowClassName(IStream** out) override { return GetPart(kProjectAppWindowClassName, out); }

private:
    // A list, and the one stream that every caller gets for it.
    struct ServedList {
        SharedList items;
        ComPtr<IStream> stream;

        template <class Stream>
        HRESULT HandOut(IStream** out);
    };
    using Lists = std::array<ServedList, kMetadataListCount>;

    struct Loaded {
        std::optional<Lists> lists;
        ServedList stretchList;
        std::optional<LoopInfo> loopInfo;
        std::optional<StretchInfo> stretchInfo;
        ServedList libraryList;
        std::optional<MediaLibraryInfo> libraryInfo;
        std::optional<ProjectInfo> project;
        ComPtr<IStream> partStreams[ProjectInfo::kPartCount];  // By the number of the part's bit.
    };

    // Each does nothing when its data is loaded, and reads the file's tag unless it is given that.
    HRESULT LoadAll();
    HRESULT LoadLoopChunks(const Id3Tag* tag = nullptr);
    HRESULT LoadMediaLibraryChunks(const Id3Tag* tag = nullptr);
    HRESULT LoadProjectInfo(const Id3Tag* tag = nullptr);

    template <class Load>
    HRESULT WithTag(const Id3Tag* tag, Load load);
    HRESULT LoadLists(const Id3Tag& tag, Lists& lists);
    uint32_t SampleRate();

    template <class Stream>
    HRESULT GetItemStream(MetadataListIndex index, IStream** out);
    HRESULT GetPart(ProjectInfoFlags part, IStream** out);

    Mp3MediaFile& file_;
    std::atomic<ULONG> references_ = 0;
    ComPtr<Mp3Reader> reader_;
    int enumPosition_ = 0;
    Loaded loaded_;
};
