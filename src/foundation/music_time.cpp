#include "foundation/music_time.h"

#include "foundation/digit_groups.h"
#include "foundation/format.h"
#include "foundation/time_units.h"

namespace {

constexpr int kQuarterNote = 4;

// Takes the whole part out of `value`.
uint32_t TakeWhole(long double& value) {
    const int64_t whole = TruncateToInt64(value);
    value -= whole;
    return std::clamp<int64_t>(whole, 0, UINT32_MAX);
}

}  // namespace

void PositionToMusic(int64_t position, const TimeFormatInfo& info, uint32_t& measure, uint32_t& beat, uint32_t& tick) {
    measure = beat = tick = 0;
    if (info.beatsPerMeasure == 0 || !(info.tempo > 0)) return;
    // The nudge keeps a position that was rounded down from showing as the tick before.
    long double rest =
        static_cast<long double>(position) * info.tempo / info.beatsPerMeasure / kTimeUnitsPerMinute + 0.00005L;
    measure = TakeWhole(rest);
    beat = TakeWhole(rest *= info.beatsPerMeasure);
    tick = TakeWhole(rest *= info.ticksPerBeat);
}

int FormatMusicPosition(std::span<wchar_t> dst, const TimeFormatInfo& info, int32_t measure, uint32_t ticksInMeasure,
                        bool oneBased, bool shortForm, uint32_t tickDivisor) {
    const uint64_t beatTicks = info.beatUnit ? uint64_t{info.ticksPerBeat} * kQuarterNote / info.beatUnit : 0;
    uint32_t beat = beatTicks && info.beatsPerMeasure ? ticksInMeasure / beatTicks % info.beatsPerMeasure : 0;
    const uint32_t tick = beatTicks && tickDivisor ? ticksInMeasure % beatTicks / tickDivisor : 0;
    if (oneBased) {
        ++beat;
        if (measure >= 0 && measure < INT32_MAX) ++measure;
    }
    return FormatText(dst, shortForm ? L"%d$&:%1u" : L"%d$&:%u$&.%03u", measure, beat, tick);
}

int FormatMusicTicks(std::span<wchar_t> dst, const TimeFormatInfo& info, int64_t ticks, bool oneBased, bool shortForm,
                     uint32_t tickDivisor) {
    const int64_t measureTicks = int64_t{info.beatsPerMeasure} * info.ticksPerBeat;
    int64_t measure = measureTicks ? ticks / measureTicks : 0;
    int64_t rest = measureTicks ? ticks % measureTicks : 0;
    if (rest < 0) {
        --measure;
        rest += measureTicks;
    }
    return FormatMusicPosition(dst, info, std::clamp<int64_t>(measure, INT32_MIN, INT32_MAX), rest, oneBased, shortForm,
                               tickDivisor);
}

int64_t ParseMusicPosition(const wchar_t* text, const TimeFormatInfo& info, bool oneBased, uint32_t tickScale,
                           int32_t* measures, uint32_t* beats, uint32_t* ticks) {
    DigitGroups groups = PrepareDigitGroups(text);
    int32_t measure = std::min<uint32_t>(DigitGroups::ValueOf(groups.NextDigitGroup()), INT32_MAX);
    uint32_t beat = DigitGroups::ValueOf(groups.NextDigitGroup());
    const uint64_t tick = uint64_t{DigitGroups::ValueOf(groups.NextDigitGroup())} * tickScale;
    if (*SkipWhiteSpace(text) == L'-') measure = -measure;
    if (oneBased && measure > 0) --measure;
    if (oneBased && beat > 0) --beat;

    if (measures) *measures = measure;
    if (beats) *beats = beat;
    if (ticks) *ticks = std::min<uint64_t>(tick, UINT32_MAX);
    const long double allBeats = int64_t{measure} * info.beatsPerMeasure + beat;
    return TruncateToInt64(allBeats * info.ticksPerBeat + tick);
}

int64_t ParseMusicTicks(const wchar_t* text, const TimeFormatInfo& info, bool oneBased, uint32_t tickScale) {
    return ParseMusicPosition(text, info, oneBased, tickScale, nullptr, nullptr, nullptr);
}
