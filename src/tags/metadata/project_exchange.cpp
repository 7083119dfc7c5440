#include "tags/metadata/project_exchange.h"

#include "sdk/com_object.h"
#include "tags/chunks/stream_io.h"

namespace {

struct PartGetter {
    ProjectInfoFlags part;
    HRESULT (STDMETHODCALLTYPE IProjectInfo::*get)(IStream**);
};

constexpr PartGetter kPartGetters[] = {
    {kProjectPath, &IProjectInfo::GetProjectPath},
    {kProjectCommandLine, &IProjectInfo::GetCommandLine},
    {kProjectRendererGuid, &IProjectInfo::GetRendererGuid},
    {kProjectTemplateName, &IProjectInfo::GetTemplateName},
    {kProjectAuxData1, &IProjectInfo::GetAuxData1},
    {kProjectAuxData2, &IProjectInfo::GetAuxData2},
    {kProjectCreatorAppInfo, &IProjectInfo::GetCreatorAppInfo},
    {kProjectAppWindowClassName, &IProjectInfo::GetAppWindowClassName},
    {kProjectAuxData3, &IProjectInfo::GetAuxData3},
};

HRESULT MeasureAndRewind(IStream* stream, size_t& length) {
    if (!stream) return E_INVALIDARG;
    ULARGE_INTEGER position = {};
    if (FAILED(stream->Seek({}, STREAM_SEEK_CUR, &position)) || position.HighPart != 0) return E_STREAM_READ;
    length = position.LowPart;
    return SUCCEEDED(RewindStream(stream)) ? S_OK : E_STREAM_READ;
}

HRESULT ReadPart(IStream* stream, ProjectInfoFlags part, ProjectInfo& info) {
    if (part == kProjectRendererGuid) {
        GUID guid;
        size_t length = 0;
        RETURN_IF_FAILED(ReadStreamFixed(stream, MutableBytesOf(guid), length));
        return info.SetPart(part, BytesOf(guid).first(length));
    }
    GlobalBlock block;
    RETURN_IF_FAILED(ReadStreamAlloc(stream, block));
    return info.SetPart(part, block);
}

}  // namespace

HRESULT ReadStreamFixed(IStream* stream, MutableByteSpan buffer, size_t& length) {
    length = 0;
    size_t partLength = 0;
    RETURN_IF_FAILED(MeasureAndRewind(stream, partLength));
    const MutableByteSpan wanted = buffer.first(std::min(partLength, buffer.size()));
    if (FAILED(ReadStreamBytes(stream, wanted))) return E_STREAM_READ;
    length = wanted.size();
    return S_OK;
}

HRESULT ReadStreamAlloc(IStream* stream, GlobalBlock& block) {
    block.Reset();
    size_t length = 0;
    RETURN_IF_FAILED(MeasureAndRewind(stream, length));
    const HRESULT status = AppendStreamBytes(stream, length, block);
    if (FAILED(status)) block.Reset();
    return status == E_FILE_READ ? E_STREAM_READ : status;
}

HRESULT ReadProjectInfoParts(IProjectInfo* source, ProjectInfo& info) {
    if (!source) return E_INVALIDARG;
    bool anyPart = false;
    for (const auto& [part, get] : kPartGetters) {
        ComPtr<IStream> stream;
        const HRESULT status = (source->*get)(stream.GetAddressOf());
        if (status == E_ITEM_NOT_FOUND) continue;
        RETURN_IF_FAILED(status);
        if (!stream) continue;
        RETURN_IF_FAILED(ReadPart(stream.Get(), part, info));
        anyPart |= info.Has(part);
    }
    return anyPart ? info.Validate() : S_FALSE;
}

HRESULT ReadHostProjectInfo(IUnknown* host, ProjectInfo* info, bool* valid) {
    if (!host || !info || !valid) return E_INVALIDARG;
    *valid = false;
    ComPtr<IProjectInfo> source;
    const HRESULT queried = host->QueryInterface(IID_IProjectInfo, reinterpret_cast<void**>(source.GetAddressOf()));
    if (FAILED(queried) || !source) return queried;

    ReadProjectInfoParts(source.Get(), *info);
    const HRESULT status = info->Validate();
    *valid = SUCCEEDED(status);
    return status;
}
