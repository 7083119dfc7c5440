// A host's summary texts, and the frames of an ID3v2 tag that they go into.
//
// A host hands back the texts that it was given, whether the user edited them or not. Frames whose
// text comes back the same are therefore left alone: setting them anew would cost what the host never
// saw, such as the end of a long text, and every character outside the ANSI code page.
#pragma once

#include "sdk/metadata_records.h"
#include "tags/id3/id3_tag.h"
#include "tags/id3/id3v1.h"

#include <map>
#include <string>

// These operations throw std::bad_alloc.
using SummaryTexts = std::map<MetadataItemId, std::wstring>;

// The texts before a failure stay. Of several with one id the last counts.
HRESULT ReadSummaryTexts(IStream* summary, SummaryTexts& texts);

// Removes the frames that stand for a host's common texts, except those that agree with `texts`.
HRESULT RemoveManagedId3Frames(Id3Tag* tag, const SummaryTexts& texts);

// Sets the text's frame, if it has one, and its ID3v1 field, if it has one and `fields` isn't null.
HRESULT StoreSummaryText(Id3Tag& tag, Id3v1Fields* fields, MetadataItemId id, const wchar_t* text);
