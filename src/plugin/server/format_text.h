// The texts that describe MP3 audio to the user, the same for an opened file and for a template.
#pragma once

#include <cstdint>

struct DescribedFormat {
    int32_t bitrate = 0;
    int32_t sampleRate = 0;
    int32_t channels = 0;
    bool isVbr = false;
};

// Such as "128 Kbps, 44,100 Hz, Stereo".
void FormatSummaryText(const DescribedFormat& format, wchar_t* buffer, int capacity);
// Such as "128 Kbps" or "VBR".
void FormatBitrateText(const DescribedFormat& format, wchar_t* buffer, int capacity);
