// Builds a file's ID3v2 tag from a host's metadata and a template's texts, and keeps the rest of the
// tag that the file has.
#pragma once

#include "sdk/metadata.h"
#include "tags/id3/id3v1.h"

// Does nothing without `host`, and leaves a file whose tag can't be read untouched. The record's texts
// override the host's. `fields` receives what an ID3v1 tag should say, and `gaveSummary` whether the
// host delivered all of its texts. Each of these three may be null.
HRESULT WriteId3v2Tag(Id3v1Fields* fields, HANDLE file, IMediaMetadata* host, bool* gaveSummary,
                      const Id3TagRecordA* record);
// The same for a file whose audio is yet to be written. The host's length is of its own audio, which an edit,
// another rate or the codec's delay make differ from the file's, so the tag gives none and players count it.
HRESULT WriteNewFileId3v2Tag(HANDLE file, IMediaMetadata* host, const Id3TagRecordA& record);
// The bytes of the tag that WriteNewFileId3v2Tag writes, or 0 where it writes none.
uint64_t NewFileId3v2TagSize(IMediaMetadata* host, const Id3TagRecordA& record);
