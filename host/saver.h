// Saves audio as MP3 through the plug-in, in the steps that an editor takes.
#pragma once

#include "host/plugin_library.h"
#include "host/site.h"
#include "sdk/writer_plugin.h"

#include <memory>

namespace host {

// Every operation throws Failure.
class Saver {
public:
    // It starts with the default preset.
    explicit Saver(const PluginLibrary& library, ComPtr<Site> site = MakeComObject<Site>());

    IWriterPlugin& Plugin() const { return *plugin_.Get(); }
    Site& GetSite() const { return *site_.Get(); }

    int PresetCount() const;
    std::wstring PresetName(int index) const;
    void SelectPreset(int index);
    std::shared_ptr<EncodeTemplate> CopyCurrentTemplate() const;
    // Shows the plug-in's pages with the choices that suit the source. False, with the settings as they were,
    // when the user cancels.
    bool EditSettings(IAudioStream& source);

    // With the current template. Without a source the writer can only update the file's tags.
    ComPtr<IFileWriter> CreateWriter(const std::filesystem::path& path, IUnknown* source,
                                     IMediaMetadata* metadata = nullptr) const;
    void Save(const std::filesystem::path& path, IUnknown* source, IMediaMetadata* metadata = nullptr,
              IHostProgress* progress = nullptr) const;
    // No other handle may have the file open.
    void UpdateTags(const std::filesystem::path& path, IMediaMetadata* metadata) const;

private:
    ComPtr<Site> site_;
    ComPtr<IWriterPlugin> plugin_;
};

}  // namespace host
