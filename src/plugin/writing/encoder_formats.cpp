#include "plugin/writing/encoder_formats.h"

#include "foundation/status.h"
#include "foundation/time_units.h"
#include "plugin/mpeg/frame_header.h"
#include "plugin/mpeg/xing_writer.h"

namespace {

// LAME's best variable bit rate averages about 240 kbit/s on stereo noise at 44100 Hz, near four fifths of
// the highest constant one; at 22050 Hz it keeps that share of the lower highest one, and a mono file takes
// about half of what a stereo one does.
constexpr int64_t kBestVbrPercentOfHighest = 80;
constexpr int64_t kBestVbrQuality = 100;
constexpr int64_t kStereoChannels = 2;
// Far beyond any source, and far enough below the largest count for the encoder's delay and padding to be added.
constexpr int64_t kMaxEstimatedSamples = INT64_MAX / 4;

}  // namespace

HRESULT BitrateChoiceList::Add(const BitrateChoice& choice) {
    if (Contains(choice)) return S_OK;
    if (!items_) RETURN_IF_FAILED(DynArray::Create(items_.Put(), sizeof choice, 0, 0, DA_INLINE));
    return items_->InsertOne(DynArray::kEnd, &choice);
}

bool BitrateChoiceList::Contains(const BitrateChoice& choice) const { return std::ranges::count(Items(), choice) > 0; }

std::span<BitrateChoice> BitrateChoiceList::Items() const {
    return items_ ? items_->Elements<BitrateChoice>() : std::span<BitrateChoice>();
}

SaveRequest RequestOf(const Mp3EncodeSettings& settings) {
    return {.bitrate = settings.bitrate,
            .quality = settings.quality,
            .vbrQuality = settings.vbrOn ? settings.vbrQuality : 0,
            .sampleRate = settings.sampleRate,
            .flags = settings.flags};
}

int SavedChannels(int sourceChannels, uint32_t flags) { return sourceChannels >= 2 && !(flags & ENCODE_MONO) ? 2 : 1; }

SavedFormat PlanSave(const SaveRequest& request, uint32_t sourceRate, int sourceChannels) {
    SavedFormat saved;
    saved.mode = QualityModeOf(request.quality);
    saved.channels = SavedChannels(sourceChannels, request.flags);
    saved.vbrQuality = TakesVbr(sourceRate) ? EncoderVbrQuality(request.vbrQuality) : 0;
    if (request.sampleRate != 0) {
        saved.sampleRate = EncoderNearestRate(request.sampleRate);
    } else {
        SnapOutputSampleRate(sourceRate, saved.IsVariable() ? kNominalBitrate : request.bitrate, saved.sampleRate);
    }
    if (saved.IsVariable()) {
        const int64_t highest = EncoderNearestBitrate(saved.sampleRate, INT32_MAX);
        const int64_t share = highest * kBestVbrPercentOfHighest * saved.vbrQuality * saved.channels /
                              (100 * kBestVbrQuality * kStereoChannels);
        // No frame is smaller than the lowest bit rate makes it.
        saved.averageBitrate =
            static_cast<int32_t>(std::max<int64_t>(share, EncoderNearestBitrate(saved.sampleRate, 0)));
        // Without the Xing form at its rate a file gets the VBRI one: without either, players take the first
        // frame's bit rate for the whole file's, and tell a wrong length.
        if (!(request.flags & ENCODE_NO_VBR_HEADER))
            saved.header = request.flags & ENCODE_XING_HEADER && saved.sampleRate == kXingSampleRate ? VbrHeader::Xing
                                                                                                     : VbrHeader::Vbri;
        return saved;
    }

    const int ownRate = saved.sampleRate;
    saved.bitrate = request.bitrate != 0 ? request.bitrate : EncoderDefaultBitrate(ownRate, saved.channels);
    if (const int rateWithBitrate = EncoderNearestRateWithBitrate(ownRate, saved.bitrate); rateWithBitrate != 0)
        saved.sampleRate = rateWithBitrate;
    else
        saved.bitrate = EncoderNearestBitrate(ownRate, saved.bitrate);
    saved.averageBitrate = saved.bitrate;
    return saved;
}

SavedFormat PlanSave(const Mp3EncodeSettings& settings, const WAVEFORMATEX& source) {
    return PlanSave(RequestOf(settings), source.nSamplesPerSec, source.nChannels);
}

int64_t SavedAudioBytes(const SavedFormat& saved, int64_t sourceFrames, uint32_t sourceRate) {
    if (sourceFrames <= 0 || sourceRate == 0 || saved.sampleRate == 0) return 0;
    // The resampler hands on about as many samples as the source's length takes at the file's rate. A host may
    // state a length of no end, which the count must survive: it is held where the frames' arithmetic can't overflow.
    const int64_t samples = std::min(
        TruncateToInt64(static_cast<long double>(sourceFrames) * saved.sampleRate / sourceRate), kMaxEstimatedSamples);
    int64_t frames = EncoderFrameCount(saved.sampleRate, samples);
    if (saved.header != VbrHeader::None) ++frames;
    const long double seconds =
        static_cast<long double>(frames) * Layer3SamplesPerFrame(saved.sampleRate) / saved.sampleRate;
    return TruncateToInt64(seconds * saved.averageBitrate / 8);
}

HRESULT ListEncoderFormats(BitrateChoiceList& list, int channels, int sampleRate, EncoderQualityMode mode) {
    const EncoderHandle encoder = EncoderCreate(sampleRate, channels, mode);
    if (!encoder) return E_CODEC_OPEN;
    EncoderApplySettings(*encoder, *EncoderGetSettings(*encoder));
    for (const EncoderFormatEntry& entry : EncoderListFormats(*encoder)->Entries()) {
        if (entry.channels == channels) RETURN_IF_FAILED(list.Add({entry.bitrate, entry.sampleRate, entry.channels}));
    }
    return S_OK;
}
