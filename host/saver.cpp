/*
 * Drives the plug-in's writer: it chooses a template, lets the user edit it, and saves audio or
 * updates tags. The current template lives in the plug-in object, so SelectPreset and EditSettings
 * set the state that later writers start from. Save and UpdateTags each make a writer of their own
 * for a single call.
 */
#include "host/saver.h"

#include "host/audio_source.h"
#include "host/settings_window.h"

#include <algorithm>
#include <vector>

namespace host {
namespace {

constexpr wchar_t kSubject[] = L"the plug-in's templates";

}  // namespace

Saver::Saver(const PluginLibrary& library, ComPtr<Site> site)
    : site_(std::move(site)), plugin_(library.Create<IWriterPlugin>()) {
    Check(plugin_->SetSite(site_.Get()), library.Path());
    SelectPreset(0);
}

int Saver::PresetCount() const {
    int32_t count = 0;
    Check(plugin_->GetTemplateCount(&count), kSubject);
    return count;
}

std::wstring Saver::PresetName(int index) const {
    wchar_t name[kTemplateTextChars] = {};
    Check(plugin_->GetTemplateName(index, name, kTemplateTextChars), kSubject);
    return name;
}

void Saver::SelectPreset(int index) { Check(plugin_->SelectTemplate(index), kSubject); }

std::shared_ptr<EncodeTemplate> Saver::CopyCurrentTemplate() const {
    EncodeTemplate* copy = nullptr;
    Check(plugin_->GetTemplateCopy(&copy), kSubject);
    // The deleter holds its own reference to the plug-in, so a copy may outlive the Saver and
    // still be freed by the object that made it.
    return {copy, [plugin = plugin_](EncodeTemplate* used) { plugin->FreeTemplate(used); }};
}

bool Saver::EditSettings(IAudioStream& source) {
    // Used twice: with the source's format it is what the pages start from, and on cancel it is
    // set again to undo their changes.
    const auto before = CopyCurrentTemplate();
    // The template's record has no room for an extension, so an extensible source is described as PCM there;
    // the pages read only its rate and channels.
    uint32_t size = 0;
    Check(source.GetFormat(nullptr, 0, &size, nullptr, 0, nullptr), kSubject);
    // At least a whole WAVEFORMATEX, so that the fields read below exist even when the source
    // states the 16 bytes of a plain PCM format.
    std::vector<uint8_t> bytes(std::max<size_t>(size, sizeof(WAVEFORMATEX)));
    auto* format = reinterpret_cast<WAVEFORMATEX*>(bytes.data());
    Check(source.GetFormat(format, bytes.size(), nullptr, nullptr, 0, nullptr), kSubject);
    before->format->format = format->wFormatTag == WAVE_FORMAT_EXTENSIBLE
                                 ? PcmFormat(format->nSamplesPerSec, format->nChannels, format->wBitsPerSample)
                                 : *format;
    // Only the fixed part was copied, so no extra bytes may be announced.
    before->format->format.cbSize = 0;
    Check(plugin_->SetTemplate(before.get()), kSubject);

    const bool accepted = ShowSettingsWindow(Plugin());
    if (!accepted) Check(plugin_->SetTemplate(before.get()), kSubject);
    return accepted;
}

ComPtr<IFileWriter> Saver::CreateWriter(const std::filesystem::path& path, IUnknown* source,
                                        IMediaMetadata* metadata) const {
    ComPtr<IFileWriter> writer;
    // Without a source the count is 0, so the list is empty rather than one null entry.
    Check(plugin_->CreateWriter(writer.GetAddressOf(), path.c_str(), source ? 1 : 0, &source), path);
    Check(writer->SetMetadata(metadata), path);
    return writer;
}

void Saver::Save(const std::filesystem::path& path, IUnknown* source, IMediaMetadata* metadata,
                 IHostProgress* progress) const {
    // The writer is released at the end of this statement, after Write has returned.
    Check(CreateWriter(path, source, metadata)->Write(progress), path);
}

void Saver::UpdateTags(const std::filesystem::path& path, IMediaMetadata* metadata) const {
    Check(CreateWriter(path, nullptr, metadata)->UpdateTags(0), path);
}

}  // namespace host
