/*
 * Chooses a resource text by bitrate mode and channel count, then fills in the numbers.
 */
#include "plugin/server/format_text.h"

#include "foundation/format.h"
#include "foundation/resources.h"
#include "resources/plugin_ids.h"

namespace {

// Whole kilobits, cut and not rounded: 128,000 gives 128.
int Kilobits(const DescribedFormat& format) { return format.bitrate / 1000; }

}  // namespace

void FormatSummaryText(const DescribedFormat& format, wchar_t* buffer, int capacity) {
    // Any count but 1 reads as stereo.
    const wchar_t* channels = g_resourceStrings->GetString(format.channels == 1 ? IDS_MONO : IDS_STEREO);
    const wchar_t* text = g_resourceStrings->GetString(format.isVbr ? IDS_VBR_SUMMARY : IDS_CBR_SUMMARY);
    // The arguments must match the chosen text's placeholders in order; a VBR summary takes no
    // bitrate.
    if (format.isVbr)
        FormatText(buffer, capacity, text, format.sampleRate, channels);
    else
        FormatText(buffer, capacity, text, Kilobits(format), format.sampleRate, channels);
}

void FormatBitrateText(const DescribedFormat& format, wchar_t* buffer, int capacity) {
    FormatText(buffer, capacity, g_resourceStrings->GetString(format.isVbr ? IDS_VBR : IDS_KBPS), Kilobits(format));
}
