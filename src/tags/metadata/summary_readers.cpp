/*
 * Reads the summary texts from a RIFF info list or from a counted Wave64 chunk. Both ways end in
 * AddInfoRecordUnique, which gets each id with its text and a SummaryLists that wraps the caller's
 * two lists.
 */
#include "tags/metadata/summary_readers.h"

#include "tags/chunks/chunk_texts.h"
#include "tags/metadata/metadata_chunks.h"

HRESULT ReadRiffInfo(HANDLE file, DynArray* items, DynArray* records) {
    if (!IsValidFile(file)) return E_FILE_OPEN;
    if (!items && !records) return S_OK;

    int64_t remaining = 0;
    uint32_t formType = 0;
    RETURN_IF_FAILED(RiffSetPosition(file, 0));
    RETURN_IF_FAILED(RiffReadFormHeader(file, remaining, &formType));
    // Some files have no form type, and begin with their first list in its place.
    if (formType == RiffFormat::kListId) {
        // The header read has taken the list's id for a form type. Going back to just after the
        // 8-byte file header, and giving those 4 bytes back to remaining, lets the search see that
        // list whole.
        RETURN_IF_FAILED(RiffSetPosition(file, RiffFile::kHeaderSize));
        remaining += RiffFile::kIdSize;
    }

    int64_t listSize = 0;
    InfoList texts;
    RETURN_IF_FAILED(RiffFindList(file, kInfoListType, listSize, &remaining));
    RETURN_IF_FAILED(RiffReadInfoList(file, texts, &listSize));
    return texts.Entries().empty() ? S_OK : AddInfoItems(texts, items, records);
}

HRESULT ReadWave64Info(HANDLE file, DynArray* items, DynArray* records) {
    return ParseChunk<Wave64Format>(file, GuidOfKind(kKindSummary), S_OK, [&](ByteSpan body) {
        SummaryLists lists(items, records);
        return ReadCounted(body, [&](ByteReader& reader) {
            const auto id = reader.Read<MetadataItemId>();
            const ByteSpan text = reader.Take(reader.Read<uint32_t>());
            // Id and length come from the file, so the reader is checked before the text is added.
            // A length that runs past the chunk ends in E_FILE_READ.
            return reader.Ok() ? AddInfoRecordUnique(id, text, lists) : E_FILE_READ;
        });
    });
}

HRESULT AddInfoItems(const InfoList& texts, DynArray* items, DynArray* records) {
    SummaryLists lists(items, records);
    bool anyText = false;
    for (const auto& [id, text] : texts.Entries()) {
        // An entry can have an id and no text. It is passed over and doesn't count towards
        // success.
        if (!text) continue;
        RETURN_IF_FAILED(AddInfoRecordUnique(id, BytesOfText(text->c_str()), lists));
        anyText = true;
    }
    return anyText ? S_OK : E_FAIL;
}
