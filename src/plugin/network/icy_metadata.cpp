#include "plugin/network/icy_metadata.h"

#include "foundation/numbers.h"

#include <algorithm>
#include <cstring>

namespace {

// The length byte counts the texts in steps of this.
constexpr uint32_t kTextStep = 16;

}  // namespace

void IcyMetadataFilter::SetInterval(uint32_t interval) {
    interval_ = interval <= kLongestInterval ? interval : 0;
    part_ = Part::kAudio;
    left_ = interval_;
}

MutableByteSpan IcyMetadataFilter::Strip(MutableByteSpan bytes) {
    if (!IsActive()) return bytes;
    size_t kept = 0;
    for (size_t at = 0; at < bytes.size();) {
        if (part_ == Part::kLength) {
            left_ = bytes[at++] * kTextStep;
            part_ = left_ > 0 ? Part::kText : Part::kAudio;
            if (part_ == Part::kAudio) left_ = interval_;
            continue;
        }
        const size_t count = std::min<size_t>(left_, bytes.size() - at);
        if (part_ == Part::kAudio) {
            std::memmove(bytes.data() + kept, bytes.data() + at, count);
            kept += count;
        }
        at += count;
        left_ -= count;
        if (left_ > 0) continue;
        part_ = part_ == Part::kAudio ? Part::kLength : Part::kAudio;
        if (part_ == Part::kAudio) left_ = interval_;
    }
    return bytes.first(kept);
}

uint32_t ParseIcyMetadataInterval(const wchar_t* text) {
    while (*text == L' ' || *text == L'\t') ++text;
    const wchar_t* end = nullptr;
    const uint32_t interval = ParseUInt(text, &end);
    return end != text && interval <= IcyMetadataFilter::kLongestInterval ? interval : 0;
}
