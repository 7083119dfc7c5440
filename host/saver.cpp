#include "host/saver.h"

#include "host/settings_window.h"

#include <algorithm>
#include <cstring>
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
    return {copy, [plugin = plugin_](EncodeTemplate* used) { plugin->FreeTemplate(used); }};
}

bool Saver::EditSettings(IAudioStream& source) {
    const auto before = CopyCurrentTemplate();
    // The template holds the plain part of the source's format; the page reads its rate and channels.
    uint32_t size = 0;
    Check(source.GetFormat(nullptr, 0, &size, nullptr, 0, nullptr), kSubject);
    std::vector<uint8_t> format(std::max<size_t>(size, sizeof(WAVEFORMATEX)));
    Check(source.GetFormat(reinterpret_cast<WAVEFORMATEX*>(format.data()), format.size(), nullptr, nullptr, 0, nullptr),
          kSubject);
    std::memcpy(&before->format->format, format.data(), sizeof(WAVEFORMATEX));
    before->format->format.cbSize = 0;
    Check(plugin_->SetTemplate(before.get()), kSubject);

    const bool accepted = ShowSettingsWindow(Plugin());
    if (!accepted) Check(plugin_->SetTemplate(before.get()), kSubject);
    return accepted;
}

ComPtr<IFileWriter> Saver::CreateWriter(const std::filesystem::path& path, IUnknown* source,
                                        IMediaMetadata* metadata) const {
    ComPtr<IFileWriter> writer;
    Check(plugin_->CreateWriter(writer.GetAddressOf(), path.c_str(), source ? 1 : 0, &source), path);
    Check(writer->SetMetadata(metadata), path);
    return writer;
}

void Saver::Save(const std::filesystem::path& path, IUnknown* source, IMediaMetadata* metadata,
                 IHostProgress* progress) const {
    Check(CreateWriter(path, source, metadata)->Write(progress), path);
}

void Saver::UpdateTags(const std::filesystem::path& path, IMediaMetadata* metadata) const {
    Check(CreateWriter(path, nullptr, metadata)->UpdateTags(0), path);
}

}  // namespace host
