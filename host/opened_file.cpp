/*
 * Opens one MP3 file through the plug-in's reader and answers for its format, length, texts,
 * metadata and samples. The constructor goes in a fixed order: it gives the plug-in its site,
 * makes the file object, opens it and fetches the audio stream. A step that fails throws, so a
 * finished object has them all, and the const methods rely on that.
 */
#include "host/opened_file.h"

namespace host {
namespace {

constexpr DWORD kSniffBytes = 1024;

}  // namespace

OpenedFile::OpenedFile(const PluginLibrary& library, std::filesystem::path path, uint32_t flags, ComPtr<Site> site)
    : path_(std::move(path)), site_(std::move(site)), plugin_(library.Create<IReaderPlugin>()) {
    Check(plugin_->SetSite(site_.Get()), library.Path());
    CreateFileObject();
    Check(file_->Open(flags, 0), path_);
    Check(file_->GetStream(stream_.GetAddressOf(), STREAM_KIND_AUDIO, 0), path_);
}

void OpenedFile::CreateFileObject() {
    UniqueFile handle(CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    uint8_t firstBytes[kSniffBytes];
    DWORD size = 0;
    // An empty file is no failure here: it reads 0 bytes and goes on to be sniffed.
    if (!handle || !ReadFile(handle.Get(), firstBytes, kSniffBytes, &size, nullptr)) throw Failure(path_, E_FILE_OPEN);
    // Sniffing is quick but refuses some files that play, those of the lowest rates among them.
    if (plugin_->Sniff(handle.Get(), firstBytes, size) != S_OK && FAILED(plugin_->TryOpen(path_.c_str())))
        throw Failure(path_, "not an MP3 file");
    Check(plugin_->CreateFileObject(file_.GetAddressOf(), handle.Get(), path_.c_str(), FALSE), path_);
    handle.Detach();  // The plug-in has closed it.
}

WAVEFORMATEX OpenedFile::Format() const {
    WAVEFORMATEX format = {};
    Check(stream_->GetFormat(&format, sizeof format, nullptr, nullptr, 0, nullptr), path_);
    return format;
}

int64_t OpenedFile::Length() const {
    int64_t frames = 0;
    Check(stream_->GetLength(&frames), path_);
    return frames;
}

Mp3FileInfo OpenedFile::Info() const {
    const auto codec = QueryFor<ICodecData>(stream_.Get());
    void* data = nullptr;
    // A stream without codec data becomes E_NOINTERFACE and fails in the same Check, before the
    // pointer is used.
    Check(codec ? codec->GetCodecData(&data, nullptr) : E_NOINTERFACE, path_);
    return static_cast<const Mp3CodecData*>(data)->info;
}

std::wstring OpenedFile::InfoText(int32_t type) const {
    wchar_t text[MAX_PATH];
    Check(file_->GetInfoText(text, MAX_PATH, 0, type), path_);
    return text;
}

ComPtr<IMediaMetadata> OpenedFile::MetadataObject() const {
    ComPtr<IMediaMetadata> metadata;
    Check(file_->GetMetadata(metadata.GetAddressOf()), path_);
    return metadata;
}

Metadata OpenedFile::ReadMetadata() const { return host::ReadMetadata(*MetadataObject().Get(), path_); }

std::vector<int16_t> OpenedFile::Read(int64_t position, uint32_t frames) const {
    const size_t channels = Format().nChannels;
    std::vector<int16_t> samples(frames * channels);
    uint32_t framesRead = 0;
    Check(stream_->ReadSamples(position, samples.data(), frames, &framesRead), path_);
    // Both sizes are frames times channels. For 1000 stereo frames there is room for 2000 samples;
    // if 300 frames are read, 600 samples remain.
    samples.resize(framesRead * channels);
    return samples;
}

}  // namespace host
