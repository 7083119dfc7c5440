#include "tags/metadata/tag_writer.h"

#include "foundation/strings.h"
#include "tags/id3/genres.h"
#include "tags/metadata/tag_chunk_export.h"
#include "tags/metadata/tag_summary.h"

namespace {

class TagBuilder {
public:
    TagBuilder(IMediaMetadata& host, Id3v1Fields* fields, bool newAudio)
        : host_(host), fields_(fields), newAudio_(newAudio) {}

    HRESULT Rewrite(HANDLE file, const Id3TagRecordA* record) {
        const HRESULT read = tag_.ReadFromHandle(file);
        if (FAILED(read) && read != E_ITEM_NOT_FOUND) return read;
        RETURN_IF_FAILED(Build(record));
        return tag_.WriteToHandle(file);
    }

    // What a file without a tag of its own gets.
    HRESULT Measure(const Id3TagRecordA& record, uint64_t& size) {
        RETURN_IF_FAILED(Build(&record));
        size = tag_.GetWriteSize();
        return S_OK;
    }

    bool HasWholeSummary() const { return hasWholeSummary_; }

private:
    HRESULT Build(const Id3TagRecordA* record) {
        RETURN_IF_FAILED(ImportSummary());
        if (record) RETURN_IF_FAILED(ApplyRecord(*record));
        ExportChunks();
        return S_OK;
    }

    HRESULT ImportSummary() {
        const ComPtr<IStream> summary = GetHostListStream(&host_, kKindSummary);
        if (!summary) return S_OK;
        const HRESULT read = ReadSummaryTexts(summary.Get(), texts_);
        if (read == E_OUTOFMEMORY) return read;
        // That a text is missing from a broken stream doesn't mean that the user removed it.
        hasWholeSummary_ = SUCCEEDED(read);
        if (hasWholeSummary_) RETURN_IF_FAILED(RemoveManagedId3Frames(&tag_, texts_));
        for (const auto& [id, text] : texts_) {
            if (!(newAudio_ && id == kLengthId)) RETURN_IF_FAILED(Store(id, text.c_str()));
        }
        return S_OK;
    }

    HRESULT ApplyRecord(const Id3TagRecordA& record) {
        const std::unique_ptr<Id3TagRecordW> wide = Id3RecordToWide(record);
        if (!wide) return E_OUTOFMEMORY;
        RETURN_IF_FAILED(Override(FourCC("INAM"), record.title, wide->title));
        RETURN_IF_FAILED(Override(FourCC("IART"), record.artist, wide->artist));
        RETURN_IF_FAILED(Override(FourCC("ICOP"), record.copyright, wide->copyright));
        RETURN_IF_FAILED(Override(FourCC("ISRC"), record.album, wide->album));
        // The year's frame has room for no more than the record's four digits.
        if (wide->year[0] != L'\0') RETURN_IF_FAILED(Store(FourCC("ICRD"), wide->year));
        RETURN_IF_FAILED(Override(FourCC("ICMT"), record.comment, wide->comment));
        return OverrideGenre(record.genre);
    }

    // A field that was filled from the host's text, and holds only its beginning, doesn't replace it.
    template <size_t N>
    HRESULT Override(MetadataItemId id, const char (&field)[N], const wchar_t* text) {
        char hostsCut[N] = {};
        if (const std::wstring* given = texts_.Find(id)) WideToAnsi(hostsCut, given->c_str());
        return field[0] == '\0' || std::strncmp(field, hostsCut, N) == 0 ? S_OK : Store(id, text);
    }

    // Nor does the genre that the host's own text means: "(17)" stays for Rock, and a name outside the list
    // for "Other". A record without a genre adds none.
    HRESULT OverrideGenre(uint8_t genre) {
        const std::wstring* given = texts_.Find(FourCC("IGNR"));
        if (given && GetId3v1Genre(given->c_str()) == genre) return S_OK;
        Id3v1Fields::Text name;
        if (FAILED(GetId3GenreName(genre, name, std::size(name)))) return S_OK;
        return Store(FourCC("IGNR"), name);
    }

    // A host that fails only has that chunk left out.
    void ExportChunks() {
        ExportMarkerChunk(&host_, tag_);
        ExportLoopChunks(tag_, &host_);
        ExportMediaLibraryChunks(&host_, tag_);
        ExportProjectInfoChunks(&host_, tag_);
    }

    HRESULT Store(MetadataItemId id, const wchar_t* text) { return StoreSummaryText(tag_, fields_, id, text); }

    static constexpr MetadataItemId kLengthId = FourCC("TLEN");

    IMediaMetadata& host_;
    Id3v1Fields* fields_;
    bool newAudio_;
    Id3Tag tag_;
    SummaryTexts texts_;
    bool hasWholeSummary_ = false;
};

HRESULT BuildTag(Id3v1Fields* fields, HANDLE file, IMediaMetadata* host, bool* gaveSummary,
                 const Id3TagRecordA* record, bool newAudio) {
    if (gaveSummary) *gaveSummary = false;
    if (!host) return S_OK;
    TagBuilder builder(*host, fields, newAudio);
    const HRESULT result = CatchOutOfMemory([&] { return builder.Rewrite(file, record); });
    if (gaveSummary) *gaveSummary = builder.HasWholeSummary();
    return result;
}

}  // namespace

HRESULT WriteId3v2Tag(Id3v1Fields* fields, HANDLE file, IMediaMetadata* host, bool* gaveSummary,
                      const Id3TagRecordA* record) {
    return BuildTag(fields, file, host, gaveSummary, record, false);
}

HRESULT WriteNewFileId3v2Tag(HANDLE file, IMediaMetadata* host, const Id3TagRecordA& record) {
    return BuildTag(nullptr, file, host, nullptr, &record, true);
}

uint64_t NewFileId3v2TagSize(IMediaMetadata* host, const Id3TagRecordA& record) {
    if (!host) return 0;
    TagBuilder builder(*host, nullptr, true);
    uint64_t size = 0;
    return SUCCEEDED(CatchOutOfMemory([&] { return builder.Measure(record, size); })) ? size : 0;
}
