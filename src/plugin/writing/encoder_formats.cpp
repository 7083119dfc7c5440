#include "plugin/writing/encoder_formats.h"

#include "foundation/status.h"

namespace {

constexpr int kAnyRate = 0;
// LAME's best variable bit rate averages about 240 kbit/s on stereo noise at 44100 Hz, near four fifths of
// the highest constant one; at 22050 Hz it keeps that share of the lower highest one, and a mono file takes
// about half of what a stereo one does.
constexpr int64_t kBestVbrPercentOfHighest = 80;
constexpr int64_t kBestVbrQuality = 100;
constexpr int64_t kStereoChannels = 2;

const BitrateChoice* HighestNotAbove(const BitrateChoiceList& list, int32_t bitrate, int32_t sampleRate) {
    const BitrateChoice* best = nullptr;
    for (const BitrateChoice& choice : list.Items()) {
        if (choice.bitrate > bitrate || (sampleRate != kAnyRate && choice.sampleRate != sampleRate)) continue;
        if (!best || choice.bitrate > best->bitrate) best = &choice;
    }
    return best;
}

const BitrateChoice* NearestChoice(const BitrateChoiceList& list, const Mp3EncodeSettings& settings, int targetRate) {
    const BitrateChoice* choice = HighestNotAbove(list, settings.bitrate, settings.sampleRate);
    if (choice && choice->bitrate == settings.bitrate) return choice;
    choice = HighestNotAbove(list, settings.bitrate, targetRate);
    return choice ? choice : HighestNotAbove(list, settings.bitrate, kAnyRate);
}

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
    saved.vbrQuality = TakesVbr(sourceRate) ? request.vbrQuality : 0;
    if (request.sampleRate != 0) {
        saved.sampleRate = EncoderNearestRate(request.sampleRate);
    } else {
        SnapOutputSampleRate(sourceRate, saved.IsVariable() ? kNominalBitrate : request.bitrate, saved.sampleRate);
    }
    if (saved.IsVariable()) {
        const int64_t highest = EncoderNearestBitrate(saved.sampleRate, INT32_MAX);
        saved.averageBitrate = static_cast<int32_t>(highest * kBestVbrPercentOfHighest * saved.vbrQuality *
                                                    saved.channels / (100 * kBestVbrQuality * kStereoChannels));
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

HRESULT ListEncoderFormats(BitrateChoiceList& list, int channels, int sampleRate, EncoderQualityMode mode) {
    const EncoderHandle encoder = EncoderCreate(sampleRate, channels, mode);
    if (!encoder) return E_CODEC_OPEN;
    EncoderApplySettings(*encoder, *EncoderGetSettings(*encoder));
    for (const EncoderFormatEntry& entry : EncoderListFormats(*encoder)->Entries()) {
        if (entry.channels == channels) RETURN_IF_FAILED(list.Add({entry.bitrate, entry.sampleRate, entry.channels}));
    }
    return S_OK;
}

HRESULT MatchEncoderFormat(int channels, Mp3EncodeSettings* settings, bool update, bool* exact) {
    if (!settings || settings->sampleRate == 0) return E_INVALIDARG;
    if (settings->vbrOn) {
        if (exact) *exact = true;
        return S_OK;
    }

    uint32_t targetRate = 0;
    const bool snapped = SnapOutputSampleRate(settings->sampleRate, settings->bitrate, targetRate);
    channels = SavedChannels(channels, settings->flags);
    const EncoderQualityMode mode = QualityModeOf(settings->quality);
    BitrateChoiceList list;
    ListEncoderFormats(list, channels, targetRate, mode);
    if (targetRate != kStandardSampleRate) ListEncoderFormats(list, channels, kStandardSampleRate, mode);

    const BitrateChoice* choice = NearestChoice(list, *settings, targetRate);
    if (!choice) return E_UNEXPECTED;
    if (exact) *exact = !snapped && settings->bitrate == choice->bitrate;
    if (update) {
        settings->sampleRate = targetRate;
        settings->bitrate = choice->bitrate;
    }
    return S_OK;
}
