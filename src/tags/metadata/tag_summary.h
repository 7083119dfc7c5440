// A host's summary texts, and the frames of an ID3v2 tag that they go into.
//
// A host hands back the texts that it was given, whether the user edited them or not. Frames whose
// text comes back the same are therefore left alone: setting them anew would cost what the host never
// saw, such as the end of a long text, and every character outside the ANSI code page.
#pragma once

#include "sdk/metadata_records.h"
#include "tags/id3/id3_tag.h"
#include "tags/id3/id3v1.h"

#include <string>
#include <utility>
#include <vector>

// These operations throw std::bad_alloc.
//
// In the stream's order, which decides where two items name one frame, as INAM and TIT2 do. Of several
// with one id only the last is kept, in its own place, which leaves every frame the text it had last.
class SummaryTexts {
public:
    using Text = std::pair<MetadataItemId, std::wstring>;

    void Add(MetadataItemId id, std::wstring text);
    // Null when the host gave none.
    const std::wstring* Find(MetadataItemId id) const;

    auto begin() const { return texts_.begin(); }
    auto end() const { return texts_.end(); }

private:
    std::vector<Text> texts_;
};

// The texts before a failure stay.
HRESULT ReadSummaryTexts(IStream* summary, SummaryTexts& texts);

// Removes the frames that stand for a host's common texts, except those that agree with `texts`. Of the
// comments only the one that the host was shown stands for its text, and only an emptied one goes:
// StoreSummaryText puts an edited one in its place.
HRESULT RemoveManagedId3Frames(Id3Tag* tag, const SummaryTexts& texts);

// Sets the text's frame, if it has one, and its ID3v1 field, if it has one and `fields` isn't null.
HRESULT StoreSummaryText(Id3Tag& tag, Id3v1Fields* fields, MetadataItemId id, const wchar_t* text);
