#include "plugin/reading/reader_plugin.h"

#include "foundation/resources.h"
#include "foundation/strings.h"
#include "plugin/mpeg/audio_extent.h"
#include "plugin/network/net_factory.h"
#include "plugin/pages/plugin_about.h"
#include "plugin/reading/media_file.h"
#include "plugin/server/class_info.h"
#include "plugin/server/host_language.h"
#include "resources/plugin_ids.h"

#include <array>

namespace {

constexpr int32_t kMinSniffBytes = 9;
constexpr size_t kMinTaggedSniffBytes = 14;
// Taggers pad with a few kilobytes at most. A host asks every plug-in about every file that it opens,
// so the look stays short whatever the file holds: four gigabytes of zeros are refused after one.
constexpr int64_t kMaxSniffPadding = 1 << 20;

using HeaderBytes = std::array<uint8_t, kFrameHeaderBytes>;

// The four bytes where the audio's first header would lie, or nothing when the window doesn't reach them.
std::optional<HeaderBytes> FindFirstHeader(FileWindow&& window) {
    const std::optional<int64_t> audio = SkipTagsAndPadding(window, 0, kMaxSniffPadding);
    const ByteSpan bytes = audio ? window.At(*audio, kFrameHeaderBytes) : ByteSpan();
    if (bytes.size() < kFrameHeaderBytes) return std::nullopt;
    HeaderBytes header;
    std::copy_n(bytes.data(), header.size(), header.data());
    return header;
}

// A tagger may leave a second tag or zero padding before the audio, and some tools pad a file that has
// no tag at all; the reader plays on past them, so the header looked at is where the reader would find
// it. Zero bytes say nothing of a file; other bytes still refuse it, since these few bytes answer for
// files of every kind. The host's bytes are looked at first, and the file only where they end too soon.
std::optional<HeaderBytes> ReadFirstHeader(HANDLE file, ByteSpan firstBytes) {
    const bool tagged = HasTextAt(firstBytes, 0, "ID3");
    if (tagged && firstBytes.size() < kMinTaggedSniffBytes) return std::nullopt;
    const std::optional<HeaderBytes> found = FindFirstHeader(FileWindow(firstBytes));
    return found ? found : FindFirstHeader(FileWindow(file, GetFileSize64(file)));
}

}  // namespace

HRESULT Mp3ReaderPlugin::Init() {
    reader_ = MakeComObject<Mp3Reader>();
    return reader_ ? S_OK : E_OUTOFMEMORY;
}

HRESULT Mp3ReaderPlugin::QueryInterface(REFIID iid, void** out) {
    if (iid == IID_INetMp3Factory) return CreateNetMp3Factory(out);
    IReaderPlugin* const plugin = this;
    IPluginInfo* const info = this;
    return FindInterface(iid, out,
                         {{IID_IUnknown, plugin},
                          {IID_IReaderPlugin, plugin},
                          {IID_IReaderPluginAux, static_cast<IReaderPluginAux*>(this)},
                          {IID_IPluginInfo, info},
                          {IID_IPluginInfo2, info}});
}

HRESULT Mp3ReaderPlugin::SetHostData(uint32_t value) {
    hostData_ = value;
    return S_OK;
}

HRESULT Mp3ReaderPlugin::SetSite(IPluginSite* site) {
    site_ = site;
    AdoptHostLanguage(site);
    return S_OK;
}

HRESULT Mp3ReaderPlugin::GetClassGuid(GUID* out) { return StoreResult(out, g_readerClassInfo.classGuid); }

HRESULT Mp3ReaderPlugin::GetClassVersion(uint32_t* version) { return StoreResult(version, kPluginClassVersion); }

HRESULT Mp3ReaderPlugin::GetCapabilities(uint32_t* capabilities) {
    return StoreResult(capabilities, g_readerClassInfo.capabilities);
}

HRESULT Mp3ReaderPlugin::CallSiteWithWriterClass(uint32_t value) {
    return site_ ? site_->CallWithWriterClass(value, g_readerClassInfo.partnerGuid) : E_ITEM_NOT_FOUND;
}

HRESULT Mp3ReaderPlugin::GetDescription(wchar_t* name, int32_t nameCapacity, wchar_t* filter, int32_t filterCapacity,
                                        wchar_t* typeName, int32_t typeNameCapacity) {
    if (name) StrCopyNLen(name, g_resourceStrings->GetString(IDS_OPEN_NAME), nameCapacity);
    if (filter) StrCopyNLen(filter, g_resourceStrings->GetString(IDS_OPEN_FILTER), filterCapacity);
    if (typeName) StrCopyNLen(typeName, g_resourceStrings->GetString(IDS_TYPE_NAME), typeNameCapacity);
    return S_OK;
}

HRESULT Mp3ReaderPlugin::Sniff(HANDLE file, const uint8_t* firstBytes, int32_t length) {
    if (!firstBytes || length < kMinSniffBytes) return E_FILE_OPEN;
    const std::optional<HeaderBytes> header = ReadFirstHeader(file, AsBytes(firstBytes, length));
    if (!header) return E_FILE_OPEN;
    uint16_t words[2];
    PackHeaderWords(words, header->data());
    return IsLayer3Header(words) ? S_OK : E_FILE_OPEN;
}

HRESULT Mp3ReaderPlugin::TryOpen(const wchar_t* path) {
    if (!reader_) return E_NOTIMPL;
    RETURN_IF_FAILED(reader_->Open(path, MP3_OPEN_RESYNC));
    return reader_->Close();
}

HRESULT Mp3ReaderPlugin::CreateFileObject(IMediaFile** out, HANDLE file, const wchar_t* path, BOOL open) {
    if (!out) return E_POINTER;
    *out = nullptr;
    ComPtr<Mp3MediaFile> mediaFile = MakeComObject<Mp3MediaFile>(this);
    if (!mediaFile) return E_OUTOFMEMORY;
    RETURN_IF_FAILED(mediaFile->SetPath(path));
    if (open) RETURN_IF_FAILED(mediaFile->Open(0, 0));
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    *out = mediaFile.Detach();
    return S_OK;
}

HRESULT Mp3ReaderPlugin::ShowAbout(HWND parent) { return ShowAboutBox(parent); }
