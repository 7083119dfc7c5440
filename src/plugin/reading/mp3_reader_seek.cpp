// How the reader finds the frame at which decoding must start for a sample to come out right.
#include "plugin/mpeg/file_scan.h"
#include "plugin/reading/mp3_reader.h"

namespace {

// A frame may borrow bits from earlier ones, so decoding starts well before the target.
constexpr int64_t kSeekPreRoll = 11520;
// The filter banks carry a granule's spectrum into the two granules after it.
constexpr int64_t kFilterMemory = 2 * kGranuleSamples;
constexpr int kTenths = 10;

bool FindFrameNear(FileWindow& window, int64_t offset, FileFrame& frame) {
    return FrameWalker(window, offset, {}).Next(frame, kResyncPositions);
}

}  // namespace

// At the lowest bit rates a frame adds only a byte or three to the reservoir, and the usual pre-roll
// doesn't reach back far enough.
HRESULT Mp3Reader::FindSeekStart(int64_t target, SeekPoint& start) {
    FileWindow window(file_.Get(), layout_.dataEnd);
    RunUp runUp;
    for (int64_t preRoll = kSeekPreRoll;; preRoll *= 2) {
        RETURN_IF_FAILED(WalkRunUp(window, std::max<int64_t>(target - preRoll, 0), target, runUp));
        if (runUp.fillsReservoir || preRoll >= target) break;
    }
    start = cachedFrame_ = runUp.start;
    return S_OK;
}

// Starts at the frame that holds the sample `from`, or at the last frame of a file that ends before it.
HRESULT Mp3Reader::WalkRunUp(FileWindow& window, int64_t from, int64_t target, RunUp& runUp) {
    SeekPoint base = index_.AtOrBefore(from);
    if (cachedFrame_.sample <= from && cachedFrame_.sample >= base.sample) base = cachedFrame_;
    runUp = {base, true};

    const bool resync = openFlags_ & MP3_OPEN_RESYNC;
    FrameWalker walker(window, base.offset, ExpectedSync());
    FileFrame frame;
    int reservoir = 0;
    int64_t sample = base.sample;
    for (; walker.Next(frame, resync ? kAnyJunk : 0); sample += frame.header.samples) {
        AddSeekPoint(sample, frame.offset);
        if (sample <= from) {
            runUp.start = {sample, frame.offset};
            reservoir = 0;
        }
        if (sample + frame.header.samples > target - kFilterMemory) {
            runUp.fillsReservoir = reservoir >= Layer3ReservoirSize(frame.header);
            return S_OK;
        }
        reservoir += Layer3MainDataSize(frame.header);
    }
    return window.ReadFailed() || (!resync && sample < from) ? E_FILE_READ : S_OK;
}

// A VBRI table is exact, so it is used even when the host didn't ask for an index. A Xing table isn't:
// it names a byte for each percent of the time, and no frame's sample would be known, so the walks of
// the seeks fill the index instead.
void Mp3Reader::BuildSeekIndex() {
    index_ = SeekIndex(layout_.firstFrame.offset, layout_.dataEnd / kTenths);
    const bool asked = openFlags_ & MP3_OPEN_SEEK_INDEX;
    if (asked) openFlags_ |= MP3_OPEN_RESYNC;
    if (asked && !info_.isVbr)
        BuildSeekIndexCbr();
    else if (layout_.vbri)
        BuildSeekIndexFromVbriToc(*layout_.vbri);
}

// One frame out of place shows that arithmetic can't number this file's frames; walks will have to. So
// does a last frame that arithmetic numbers otherwise than the length counts it: bytes between the
// frames, such as a tag, can be as long as frames and leave the frames after them in step.
void Mp3Reader::BuildSeekIndexCbr() {
    const std::optional<FileFrame> last = FindLastFrame(file_.Get(), layout_.firstFrame.offset, layout_.dataEnd);
    const std::optional<int64_t> lastNumber = last ? CbrFrameNumber(layout_.firstFrame, *last) : std::nullopt;
    if (!lastNumber || (*lastNumber + 1) * last->header.samples != info_.Length()) return;
    FileWindow window(file_.Get(), layout_.dataEnd);
    SeekIndex index = index_;
    FileFrame frame = layout_.firstFrame;
    for (int i = 0; i < SeekIndex::kCapacity && FindFrameNear(window, frame.offset + index.Spacing(), frame); ++i) {
        const std::optional<int64_t> number = CbrFrameNumber(layout_.firstFrame, frame);
        if (!number) return;
        index.Add({*number * frame.header.samples, frame.offset});
    }
    index_ = index;
}

HRESULT Mp3Reader::BuildSeekIndexFromVbriToc(const VbriFrameBlock& vbri) {
    const bool knownEntrySize = vbri.entrySize == 1 || vbri.entrySize == 2 || vbri.entrySize == 4;
    if (vbri.scale != 1 || !knownEntrySize || vbri.framesPerEntry == 0) return E_INVALIDARG;
    GlobalBlock bytes;
    if (!bytes.Resize(vbri.entrySize * vbri.entries)) return E_OUTOFMEMORY;
    if (!ReadExactlyAt(file_.Get(), vbri.tableOffset, bytes)) return E_FILE_READ;

    openFlags_ |= MP3_OPEN_RESYNC;
    FileWindow window(file_.Get(), layout_.dataEnd);
    ByteReader table(bytes);
    // The table counts bytes and frames from the VBRI frame itself.
    int64_t offset = vbri.tableOffset - kVbriTableOffset;
    int64_t frames = 0;
    for (int tenth = 1; tenth < kTenths; ++tenth) {
        for (; frames < int64_t{vbri.frames} * tenth / kTenths && table.Remaining() != 0; frames += vbri.framesPerEntry)
            offset += ReadVbriEntry(table, vbri.entrySize);
        // A table that misses a frame was made for other bytes than the file now has.
        FileFrame frame;
        if (!FrameWalker(window, offset, ExpectedSync()).Next(frame, 0)) break;
        AddSeekPoint((frames - 1) * frame.header.samples, offset);
    }
    return S_OK;
}
