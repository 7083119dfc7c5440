// The writer's work on a file that exists: new tags around the same audio, and the marker sidecar.
#include "foundation/file.h"
#include "plugin/writing/probe_sample_rate.h"
#include "plugin/writing/writer.h"
#include "tags/metadata/host_streams.h"
#include "tags/metadata/sidecar.h"
#include "tags/metadata/tag_writer.h"

HRESULT Mp3Writer::UpdateTags(uint32_t sampleRate) {
    if (sampleRate == 0) ProbeWrittenSampleRate(path_, sampleRate);
    // Asked first, because metadata that loads itself from this very file can't once we have it open.
    const bool hasMarkerStream = GetHostListStream(metadata_.Get(), kKindMarkers) != nullptr;
    RETURN_IF_FAILED(RewriteTags());
    if (!metadata_) return S_OK;

    if (!IsMarkerSidecarEnabled())
        DeleteSidecars();
    else if (hasMarkerStream)
        return UpdateSidecarMetadata(path_, true, sampleRate, metadata_.Get(), kKindMarkers);
    return S_OK;
}

HRESULT Mp3Writer::RewriteTags() {
    const UniqueFile file = OpenForUpdate(path_);
    if (!file) return LastErrorToStatus();
    Id3v1Fields fields;
    bool gaveSummary = false;
    RETURN_IF_FAILED(WriteId3v2Tag(&fields, file.Get(), metadata_.Get(), &gaveSummary, nullptr));
    return gaveSummary ? WriteId3v1Tag(file.Get(), fields) : S_OK;
}

bool Mp3Writer::IsMarkerSidecarEnabled() const {
    ComPtr<IPluginSite> site;
    if (owner_) owner_->GetSite(site.GetAddressOf());
    const auto options = QueryFor<IHostOptions>(site.Get());
    return options && options->GetOptionInt(HOST_OPTION_MARKER_SIDECAR, 0) != 0;
}

void Mp3Writer::DeleteSidecars() const {
    for (const bool append : {false, true}) DeleteOwnSidecar(path_, append);
}

HRESULT Mp3Writer::SaveSidecar() const {
    uint32_t sampleRate = 0;
    ProbeWrittenSampleRate(path_, sampleRate);
    return SaveSidecarMetadata(path_, true, sampleRate, metadata_.Get(), kKindMarkers);
}
