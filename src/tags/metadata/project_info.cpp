#include "tags/metadata/project_info.h"

#include "foundation/status.h"

#include <bit>

namespace {

constexpr uint32_t kMandatoryParts = kProjectPath | kProjectCommandLine;
constexpr uint32_t kAuxParts = kProjectAuxData1 | kProjectAuxData2 | kProjectAuxData3;
// Enough zeros to end a text of an odd number of bytes.
constexpr size_t kTerminatorRoom = 3;

int IndexOf(uint32_t part) { return std::countr_zero(part); }

ProjectInfoFlags PartAt(int index) { return static_cast<ProjectInfoFlags>(1u << index); }

}  // namespace

ByteSpan ProjectInfo::Part(ProjectInfoFlags part) const {
    return part == kProjectRendererGuid ? BytesOf(rendererGuid_) : ByteSpan(blocks_[IndexOf(part)]);
}

HRESULT ProjectInfo::SetPart(ProjectInfoFlags part, ByteSpan bytes) {
    if (part == kProjectRendererGuid) {
        if (bytes.size() != sizeof(GUID)) return S_FALSE;
        rendererGuid_ = LoadLe<GUID>(bytes.data());
    } else {
        GlobalBlock block;
        if (!bytes.empty() && !block.Resize(uint64_t{bytes.size()} + kTerminatorRoom)) return E_OUTOFMEMORY;
        std::ranges::copy(bytes, block.data());
        block.Truncate(bytes.size());
        blocks_[IndexOf(part)] = std::move(block);
    }
    flags_ |= part;
    return S_OK;
}

void ProjectInfo::Free() {
    for (int i = 0; i < kPartCount; ++i) {
        if (!blocks_[i].empty()) Withhold(PartAt(i));
        blocks_[i].Reset();
    }
}

HRESULT ProjectInfo::WritePart(ProjectInfoFlags part, IStream* stream) const {
    const ByteSpan bytes = Part(part);
    if (!Has(part) || (bytes.empty() && (part & kAuxParts))) return S_FALSE;
    return stream->Write(bytes.data(), bytes.size(), nullptr);
}

HRESULT ProjectInfo::Validate() const {
    if ((flags_ & kMandatoryParts) != kMandatoryParts) return E_PROJECT_INFO_INVALID;
    for (int i = 0; i < kPartCount; ++i)
        if (Has(PartAt(i)) && Part(PartAt(i)).empty()) return E_PROJECT_INFO_INVALID;
    const auto withheld = [&](ProjectInfoFlags part) { return !Has(part) && !Part(part).empty(); };
    return withheld(kProjectTemplateName) || withheld(kProjectAuxData3) ? S_FALSE : S_OK;
}
