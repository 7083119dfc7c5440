#include "plugin/reading/reader_plugin.h"

#include "foundation/resources.h"
#include "foundation/strings.h"
#include "plugin/mpeg/file_scan.h"
#include "plugin/network/net_factory.h"
#include "plugin/pages/plugin_about.h"
#include "plugin/reading/media_file.h"
#include "plugin/server/class_info.h"
#include "plugin/server/host_language.h"
#include "resources/plugin_ids.h"

namespace {

constexpr int32_t kMinSniffBytes = 9;
constexpr size_t kMinTaggedSniffBytes = 14;
constexpr size_t kSniffWindowBytes = 4096;

// From the bytes that the host read when they hold all of them, else from the file.
bool ReadSniffBytes(HANDLE file, ByteSpan firstBytes, int64_t offset, MutableByteSpan out, size_t& size) {
    if (offset + out.size() <= firstBytes.size()) {
        size = std::copy_n(&firstBytes[offset], out.size(), out.data()) - out.data();
        return true;
    }
    return SeekTo(file, offset) && ReadUpTo(file, out, size);
}

// A tagger may leave a second tag or zero padding before the audio, and some tools pad a file that has
// no tag at all; the reader plays on past them, so the header looked at is where the reader's search
// would find it. Zero bytes say nothing of a file, and are passed over however many there are; other
// bytes still refuse the file, since these few bytes answer for files of every kind.
bool ReadFirstHeader(HANDLE file, ByteSpan firstBytes, uint8_t (&header)[kFrameHeaderBytes]) {
    const bool tagged = HasTextAt(firstBytes, 0, "ID3");
    if (!tagged && firstBytes[0] != 0) {
        std::copy_n(firstBytes.data(), sizeof header, header);
        return true;
    }
    if (tagged && firstBytes.size() < kMinTaggedSniffBytes) return false;
    const int64_t fileSize = GetFileSize64(file);
    uint8_t window[kSniffWindowBytes];
    for (int64_t offset = 0;;) {
        offset = SkipId3v2Tags(file, offset, fileSize);
        size_t size = 0;
        if (!ReadSniffBytes(file, firstBytes, offset, window, size) || size < sizeof header) return false;
        const size_t padding = std::find_if(window, window + size, [](uint8_t byte) { return byte != 0; }) - window;
        if (padding == 0) {
            std::copy_n(window, sizeof header, header);
            return true;
        }
        offset += padding;
    }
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
    uint8_t header[kFrameHeaderBytes];
    if (!firstBytes || length < kMinSniffBytes || !ReadFirstHeader(file, AsBytes(firstBytes, length), header))
        return E_FILE_OPEN;
    uint16_t words[2];
    PackHeaderWords(words, header);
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
