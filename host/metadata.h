// What a document carries beside its audio, as plain values that can be edited and compared.
#pragma once

#include "sdk/metadata.h"
#include "sdk/metadata_records.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace host {

// A record that this host carries without looking inside. An empty one is absent.
using Blob = std::vector<uint8_t>;

// Times are in 100 ns.
struct Marker {
    int64_t position = 0;
    std::wstring name;
    bool isRegion = false;
    int64_t length = 0;

    bool operator==(const Marker&) const = default;
};

// In the order of IProjectInfo's operations.
enum ProjectPart {
    kProjectPath,
    kCommandLine,
    kRendererGuid,
    kTemplateName,
    kAuxData1,
    kAuxData2,
    kAuxData3,
    kCreatorAppInfo,
    kAppWindowClassName,
    kProjectPartCount
};

struct Metadata {
    std::map<MetadataItemId, std::wstring> texts = {};
    std::vector<Marker> markers = {};
    Blob loopInfo = {};
    Blob stretchInfo = {};
    std::vector<Blob> stretchList = {};
    // The bodies of typed records, by their MetadataKind. Texts and markers are not repeated here.
    std::map<uint32_t, std::vector<Blob>> records = {};
    Blob libraryInfo = {};
    // Each a MediaLibraryItem with its variable parts.
    std::vector<Blob> libraryItems = {};
    std::array<Blob, kProjectPartCount> project = {};

    bool operator==(const Metadata&) const = default;
};

// Everything that a metadata object offers. Throws Failure, which names `subject`.
Metadata ReadMetadata(IMediaMetadata& source, const std::wstring& subject);
// The bytes of one of its streams, from the start.
Blob ReadWholeStream(IStream& stream);

}  // namespace host
