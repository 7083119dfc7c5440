// The project that a media file was rendered from, in up to nine parts. The text parts are UTF-16 with
// their terminator; the aux parts mean something to the host only.
#pragma once

#include "foundation/bytes.h"
#include "foundation/memory.h"
#include "sdk/iid.h"

enum ProjectInfoFlags : uint32_t {
    kProjectPath = 0x1,
    kProjectCommandLine = 0x2,
    kProjectRendererGuid = 0x4,
    kProjectTemplateName = 0x8,
    kProjectAuxData1 = 0x10,
    kProjectAuxData2 = 0x20,
    kProjectCreatorAppInfo = 0x40,
    kProjectAuxData3 = 0x80,
    kProjectAppWindowClassName = 0x100,
};

class ProjectInfo {
public:
    static constexpr int kPartCount = 9;

    uint32_t Flags() const { return flags_; }
    bool Has(ProjectInfoFlags part) const { return flags_ & part; }
    // What the record holds for the part, whether or not its flag is set.
    ByteSpan Part(ProjectInfoFlags part) const;
    // Copies the bytes and sets the flag. A renderer GUID of another size is left out, with S_FALSE.
    HRESULT SetPart(ProjectInfoFlags part, ByteSpan bytes);
    // Clears the flag and keeps the bytes.
    void Withhold(ProjectInfoFlags part) { flags_ &= ~part; }

    void Clear() { *this = ProjectInfo(); }
    // Drops the parts that hold a block, which leaves the renderer GUID.
    void Free();

    // Null when absent, and terminated even when the part isn't.
    const wchar_t* Text(ProjectInfoFlags part) const { return reinterpret_cast<const wchar_t*>(Part(part).data()); }
    const wchar_t* ProjectPath() const { return Text(kProjectPath); }
    const wchar_t* CommandLine() const { return Text(kProjectCommandLine); }
    const wchar_t* TemplateName() const { return Text(kProjectTemplateName); }
    const wchar_t* CreatorAppInfo() const { return Text(kProjectCreatorAppInfo); }
    const wchar_t* AppWindowClassName() const { return Text(kProjectAppWindowClassName); }

    // S_FALSE when the part is absent.
    HRESULT WritePart(ProjectInfoFlags part, IStream* stream) const;
    HRESULT WriteProjectPath(IStream* stream) const { return WritePart(kProjectPath, stream); }
    HRESULT WriteCommandLine(IStream* stream) const { return WritePart(kProjectCommandLine, stream); }
    HRESULT WriteRendererGuid(IStream* stream) const { return WritePart(kProjectRendererGuid, stream); }
    HRESULT WriteTemplateName(IStream* stream) const { return WritePart(kProjectTemplateName, stream); }
    HRESULT WriteAuxData1(IStream* stream) const { return WritePart(kProjectAuxData1, stream); }
    HRESULT WriteAuxData2(IStream* stream) const { return WritePart(kProjectAuxData2, stream); }
    HRESULT WriteCreatorAppInfo(IStream* stream) const { return WritePart(kProjectCreatorAppInfo, stream); }
    HRESULT WriteAppWindowClassName(IStream* stream) const { return WritePart(kProjectAppWindowClassName, stream); }
    HRESULT WriteAuxData3(IStream* stream) const { return WritePart(kProjectAuxData3, stream); }

    // E_PROJECT_INFO_INVALID without a path and a command line, or with an empty part. S_FALSE when the
    // template name or aux data 3 is withheld.
    HRESULT Validate() const;

private:
    uint32_t flags_ = 0;
    GUID rendererGuid_ = {};
    GlobalBlock blocks_[kPartCount];  // By the number of the flag's bit.
};
