// An MP3 file opened through the plug-in, in the steps that an editor takes.
#pragma once

#include "host/metadata.h"
#include "host/plugin_library.h"
#include "host/site.h"
#include "sdk/codec_data.h"
#include "sdk/reader_plugin.h"

#include <vector>

namespace host {

// Every operation throws Failure.
class OpenedFile {
public:
    // `flags` are those of IMediaFile::Open.
    OpenedFile(const PluginLibrary& library, std::filesystem::path path, uint32_t flags = 0,
               ComPtr<Site> site = MakeComObject<Site>());

    IReaderPlugin& Plugin() const { return *plugin_.Get(); }
    IMediaFile& File() const { return *file_.Get(); }
    IAudioStream& Stream() const { return *stream_.Get(); }

    WAVEFORMATEX Format() const;
    int64_t Length() const;
    Mp3FileInfo Info() const;
    std::wstring InfoText(int32_t type) const;
    ComPtr<IMediaMetadata> MetadataObject() const;
    Metadata ReadMetadata() const;

    // Interleaved. Fewer frames only at the end, and none after it.
    std::vector<int16_t> Read(int64_t position, uint32_t frames) const;

private:
    void CreateFileObject();

    std::filesystem::path path_;
    ComPtr<Site> site_;
    ComPtr<IReaderPlugin> plugin_;
    ComPtr<IMediaFile> file_;
    ComPtr<IAudioStream> stream_;
};

}  // namespace host
