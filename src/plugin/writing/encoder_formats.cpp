#include "plugin/writing/encoder_formats.h"

#include "foundation/status.h"

namespace {

constexpr int kAnyRate = 0;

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

uint32_t SavedSampleRate(int32_t ownRate, int32_t bitrate, bool variable, uint32_t sourceRate) {
    if (ownRate != 0) return EncoderNearestRate(ownRate);
    uint32_t rate = 0;
    SnapOutputSampleRate(sourceRate, variable ? kNominalBitrate : bitrate, rate);
    return rate;
}

int32_t SavedBitrate(int32_t bitrate, uint32_t sampleRate, int channels) {
    return bitrate != 0 ? EncoderNearestBitrate(bitrate) : EncoderDefaultBitrate(sampleRate, channels);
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
    if (channels == 2 && (settings->flags & ENCODE_MONO)) channels = 1;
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
