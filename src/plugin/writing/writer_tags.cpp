// The writer's work on a file that exists: new tags around the same audio, and the marker sidecar.
#include "foundation/file.h"
#include "foundation/file_system.h"
#include "foundation/staged_file.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "plugin/writing/probe_sample_rate.h"
#include "plugin/writing/writer.h"
#include "tags/metadata/host_streams.h"
#include "tags/metadata/metadata_writer.h"
#include "tags/metadata/sidecar.h"
#include "tags/metadata/tag_writer.h"

namespace {

// A whole new sidecar, which takes the place of the one at `name` only when it is committed.
HRESULT StageSidecar(StagedFile& staged, const wchar_t* mediaPath, const wchar_t* name, uint32_t rate,
                     IMediaMetadata* host, uint32_t kinds) {
    RETURN_IF_FAILED(staged.Create(name));
    RETURN_IF_FAILED(WriteSidecarHeader(staged.Handle()));
    RETURN_IF_FAILED(WriteMetadataRiff(staged.Handle(), rate, host, kinds));
    return WriteNameChunk(staged.Handle(), mediaPath);
}

// A copy of the file at the path, which committing puts back there.
HRESULT StageCopy(StagedFile& copy, const wchar_t* path) {
    RETURN_IF_FAILED(copy.Create(path));
    return CopyFileW(path, copy.Close(), FALSE) ? S_OK : LastErrorToStatus();
}

}  // namespace

// The sidecar counts in samples of the file, whose rate the file itself knows best: a host may pass its
// project's rate, which a template can have changed. The host's is taken only where the file tells none.
HRESULT Mp3Writer::UpdateTags(uint32_t hostRate) {
    uint32_t sampleRate = 0;
    if (FAILED(ProbeWrittenSampleRate(path_, sampleRate)) && hostRate != 0) sampleRate = hostRate;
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

// Everything that can fail is done before either file replaces its old one. The sidecar goes first, and
// goes back if the audio can't follow, because the audio's place is the one that another program may hold.
HRESULT Mp3Writer::CommitWithSidecar(StagedFile& file, uint32_t sampleRate) const {
    const uint32_t kinds = GetPresentMetadataKinds(metadata_.Get(), false, kKindMarkers);
    wchar_t name[MAX_PATH] = {};
    StagedFile sidecar, previous;
    const bool writes = kinds != 0;
    bool replaces = false;
    if (writes) {
        RETURN_IF_FAILED(ChooseSidecarName(path_, name, MAX_PATH));
        RETURN_IF_FAILED(StageSidecar(sidecar, path_, name, sampleRate, metadata_.Get(), kinds));
        replaces = FileExists(name);
        if (replaces) RETURN_IF_FAILED(StageCopy(previous, name));
        RETURN_IF_FAILED(sidecar.Commit());
    }
    if (const HRESULT committed = file.Commit(); FAILED(committed)) {
        if (replaces)
            previous.Commit();
        else if (writes)
            DeleteFileW(name);
        return committed;
    }

    // The media file's sidecars under its other names are out of date now.
    for (const bool append : {false, true}) {
        wchar_t old[MAX_PATH];
        if (SUCCEEDED(MakeSidecarName(path_, old, MAX_PATH, append)) && StrCompare(old, name) != 0)
            DeleteOwnSidecar(path_, append);
    }
    return S_OK;
}
